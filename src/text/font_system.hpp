// The eight font slots and the drawing of characters with them. Scripts address a current slot (0..7); each
// slot holds its face and settings and its own ink bitmap, which is rebuilt only when the size, cell height,
// rendering height, weight or face it was built for changes. There is no layout beyond one line: each
// character is rasterised, measured and written as a cell, and the caller advances by the measured width.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/error_report.hpp"
#include "graphics/pixel_buffer.hpp"
#include "text/font_face.hpp"
#include "text/glyph_cell.hpp"
#include "text/glyph_rasterizer.hpp"
#include "text/ink_bitmap.hpp"

namespace qalen::text {

inline constexpr int kFontSlotCount = 8;
inline constexpr std::int64_t kMaxFontSize = 256;  // size and cell height, whatever a script asks

struct FontSettings {
    std::size_t face = 0;  // index into the face list
    std::int64_t size = 20;
    std::int64_t cellHeight = 20;
    std::int64_t colour1 = 0xFFFFFF;
    std::int64_t colour2 = 0xFFFFFF;  // -1: colour 1
    std::uint8_t gradient = 1;
    std::uint8_t orientation = 0;
    std::uint8_t bold = 0;
    std::uint8_t antialias = 1;  // 1: drawn four times larger and reduced; any other value one-bit
    std::uint8_t blend = 0;      // 0 replace, 1 composite
};

struct CharSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

class FontSystem {
  public:
    explicit FontSystem(ErrorReporter& errors) : errors_(errors) {}

    // Takes the face list and the rasteriser (kept by the caller) and gives every slot its defaults and the
    // default face; slot 0 becomes current.
    void reset(FaceList faces, GlyphRasterizer* rasterizer);

    const FaceList& faces() const { return faces_; }
    int current_slot() const { return current_; }
    // Makes slot n current; a number outside 0..7 is ignored.
    void select_slot(std::int64_t n) {
        if (n >= 0 && n < kFontSlotCount) current_ = static_cast<int>(n);
    }
    FontSettings& settings(int slot) { return slots_[static_cast<std::size_t>(slot)].settings; }
    FontSettings& current() { return settings(current_); }

    // Rasterises the character at `pos` of `text` (one byte, or a lead byte and its trail byte) into the
    // current slot's ink bitmap with these settings and measures it. A face that cannot be used reports error
    // 102040 and gives width and height 0 (`drawable` false).
    CharSize render_char(std::string_view text, std::size_t pos, std::int64_t size, std::int64_t cellHeight,
                         bool bold, std::uint8_t antialias, bool* drawable = nullptr);

    // Draws the character at `pos` at (x, y) with the current slot's settings, emboldened by `embolden` extra
    // copies (1..10: four more copies around it at that distance; above 10: two more at (h - 10) to the right
    // and below; 0 or less: none). Returns its advance width, also when no copy fits into the picture.
    std::int64_t draw_char(graphics::PixelBuffer& pixels, std::string_view text, std::size_t pos,
                           std::int64_t x, std::int64_t y, std::int64_t embolden);

    // Draws `text` character after character from (x, y) along the line and sets the current slot back to 0.
    // Returns the x after the last character.
    std::int64_t draw_text(graphics::PixelBuffer& pixels, std::string_view text, std::int64_t x,
                           std::int64_t y, std::int64_t embolden);

  private:
    struct BuiltFor {
        std::int64_t size = -1, cellHeight = -1, renderHeight = -1;
        bool bold = false;
        std::size_t face = 0;
        bool operator==(const BuiltFor&) const = default;
    };
    struct Slot {
        FontSettings settings;
        InkBitmap ink;
        BuiltFor built;
        // The character the bitmap holds, so that the copies of an emboldened character and a run of the same
        // character are rasterised once.
        bool holdsCharacter = false;
        std::uint16_t code = 0;
    };

    ErrorReporter& errors_;
    GlyphRasterizer* rasterizer_ = nullptr;
    FaceList faces_;
    std::array<Slot, kFontSlotCount> slots_{};
    int current_ = 0;
};

// Width and height of the character in `ink` by the measuring rules: a fixed-pitch face advances by the size
// for a double-byte character and half of it for a single byte; a proportional face by its ink's right edge
// plus four pixels (in the reduced picture with anti-aliasing, in the bitmap itself without), at most the
// size.
CharSize measure_char(const InkBitmap& ink, bool proportional, bool doubleByte, bool antialias,
                      std::int64_t size, std::int64_t cellHeight);

}  // namespace qalen::text
