// Fills and the transparency ramp of the image operation command: they change the rectangle (or its rows) of
// a whole picture in place.
#pragma once

#include <cstdint>

#include "graphics/image_picture.hpp"
#include "graphics/pixel_rect.hpp"

namespace qalen::graphics {

enum class FillKind {
    OpaqueColour,  // 0xFF000000 | (v & 0xFFFFFF)
    Alpha,         // only the alpha byte, v & 0xFF
    Pixel,         // v as a whole pixel
};
void fill(Picture picture, const PixelRect& area, FillKind kind, std::int64_t v);

// In the rows of `area`, across the whole picture: with c1 < c2 the alpha falls from column c1 to c2 (alpha
// * r / 255, r = 255 - (x - c1) * 255 / (c2 - c1)) and is 0 beyond c2; with c1 > c2 it rises from c2 to c1
// and is 0 before c2; with c1 = c2 it is 0 after that column. c1 and c2 are limited to the picture's columns.
void transparency_ramp(Picture picture, const PixelRect& area, std::int64_t c1, std::int64_t c2);

}  // namespace qalen::graphics
