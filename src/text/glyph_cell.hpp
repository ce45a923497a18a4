// Writing one rasterised character into a layer's pixels: a cell of size columns by cell-height rows, its
// coverage sampled from the ink bitmap (four by four bitmap pixels to one with anti-aliasing, one to one
// without), its colours spread from two colours over the four corners by a gradient pattern, upright or
// turned by quarter turns, replacing the cell's pixels or composited over them. All in integer arithmetic,
// so the same text gives the same pixels everywhere.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/pixel_buffer.hpp"
#include "text/ink_bitmap.hpp"

namespace qalen::text {

struct CellStyle {
    std::int64_t size = 20;        // columns of the upright cell
    std::int64_t cellHeight = 20;  // rows of the upright cell
    std::int64_t colour1 = 0xFFFFFF;
    std::int64_t colour2 = 0xFFFFFF;  // -1: colour 1
    std::uint8_t gradient = 1;        // 0..8
    std::uint8_t orientation = 0;     // 1, 2, 3 turned a quarter clockwise, half, a quarter anticlockwise
    bool antialias = true;            // the ink was drawn four times larger
    bool composite = false;           // blend over the pixels instead of replacing them
};

// The gradient pattern that spreads the colours over the upright cell so that the gradient turns with the
// text: the slot's pattern for orientation 0 (and any orientation other than 1..3).
std::uint8_t base_pattern(std::uint8_t pattern, std::uint8_t orientation);

// The four corner colours (top-left, top-right, bottom-left, bottom-right) as 0xRRGGBB of a base pattern.
std::array<std::uint32_t, 4> corner_colours(std::uint8_t basePattern, std::uint32_t colour1,
                                            std::uint32_t colour2);

// Writes the cell with its top-left corner at (x, y). A cell that does not lie entirely inside the picture
// (its turned footprint for orientations 1 and 3), or an empty one (size or cell height 0, or a cell height
// below a hundredth of the size, which has no sample rows), is not written: false.
bool write_cell(graphics::PixelBuffer& pixels, std::int64_t x, std::int64_t y, const InkBitmap& ink,
                const CellStyle& style);

}  // namespace qalen::text
