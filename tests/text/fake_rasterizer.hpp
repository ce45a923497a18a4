// A stand-in for FreeType: draws the ink a test chooses for each character, and counts its calls.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/pixel_buffer.hpp"
#include "text/font_face.hpp"
#include "text/glyph_rasterizer.hpp"
#include "text/ink_bitmap.hpp"

namespace qalen::test {

class FakeRasterizer final : public text::GlyphRasterizer {
  public:
    // Paints the ink of a character; by default a solid square of the rendering height.
    std::function<void(std::uint16_t code, int height, text::InkBitmap& ink)> paint =
        [](std::uint16_t, int height, text::InkBitmap& ink) {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < height; ++x) ink.set_ink(x, y);
        };
    bool fails = false;

    struct Call {
        std::uint16_t code;
        int height;
        bool bold;
    };
    std::vector<Call> calls;

    bool draw(const text::FontFace&, std::uint16_t code, int height, bool bold,
              text::InkBitmap& ink) override {
        calls.push_back({code, height, bold});
        if (fails) return false;
        paint(code, height, ink);
        return true;
    }
};

inline text::FontFace fakeFace(std::string name, std::uint8_t proportional, std::uint8_t japanese = 1) {
    text::FontFace face;
    face.name = std::move(name);
    face.proportional = proportional;
    face.japanese = japanese;
    return face;
}

inline graphics::PixelBuffer pictureOf(int width, int height, std::uint32_t fill) {
    graphics::PixelBuffer buffer;
    graphics::try_allocate_pixels(buffer, width, height);
    buffer.clear(fill);
    return buffer;
}

// The positions of the pixels that differ from `fill`.
inline std::vector<std::pair<int, int>> changedPixels(const graphics::PixelBuffer& p, std::uint32_t fill) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (p.row(y)[x] != fill) out.emplace_back(x, y);
    return out;
}

}  // namespace qalen::test
