// The one-bit picture a character is rasterised into before it is written into a layer: N x N pixels, rows
// top-down, most significant bit first, where a 0 bit is ink (the picture starts white and the character is
// drawn black). For a font size s the side is N = (4s rounded down to a multiple of 32) + 64, large enough
// for a character drawn four times larger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qalen::text {

class InkBitmap {
  public:
    static int side_for(int size) { return (4 * size / 32) * 32 + 64; }

    // Makes the picture `side` pixels square (a multiple of 32) and white.
    void resize(int side) {
        side_ = side;
        bits_.assign(static_cast<std::size_t>(stride()) * static_cast<std::size_t>(side_), 0xFF);
    }
    // All white again.
    void clear() { bits_.assign(bits_.size(), 0xFF); }

    int side() const { return side_; }
    int stride() const { return side_ / 8; }
    const std::uint8_t* row(int y) const { return bits_.data() + static_cast<std::size_t>(y) * stride(); }
    std::uint8_t* row(int y) { return bits_.data() + static_cast<std::size_t>(y) * stride(); }
    bool ink(int x, int y) const { return (row(y)[x >> 3] & (0x80 >> (x & 7))) == 0; }
    // Puts ink at (x, y); positions outside the picture are ignored.
    void set_ink(int x, int y) {
        if (x < 0 || y < 0 || x >= side_ || y >= side_) return;
        row(y)[x >> 3] &= static_cast<std::uint8_t>(~(0x80 >> (x & 7)));
    }

  private:
    int side_ = 0;
    std::vector<std::uint8_t> bits_;
};

}  // namespace qalen::text
