// The colour operations of the image operation command. Each reads the rectangle `area` of `source` and
// writes `out`, a picture of the rectangle's size, except the threshold, which changes the rectangle of a
// whole picture in place. Alpha is copied unless an operation says otherwise.
#pragma once

#include <cstdint>

#include "graphics/image_picture.hpp"
#include "graphics/pixel_rect.hpp"

namespace qalen::graphics {

// Each colour channel c becomes c + v - 128, limited to 0..255.
void brighten(ConstPicture source, const PixelRect& area, Picture out, std::int64_t v);
// Each colour channel c becomes 255 - c.
void negate(ConstPicture source, const PixelRect& area, Picture out);
// Sepia from the weighted sum Y = 117 B + 601 G + 306 R, each channel offset by its own constant.
void sepia(ConstPicture source, const PixelRect& area, Picture out);
// The layer adjustments made permanent: saturation 0..256, colour balance 0xRRGGBB.
void saturate(ConstPicture source, const PixelRect& area, Picture out, std::int64_t saturation);
void balance_colours(ConstPicture source, const PixelRect& area, Picture out, std::int64_t balance);
// In place: white where B + G + R >= 3 v, black elsewhere; alpha stays.
void threshold(Picture picture, const PixelRect& area, std::int64_t v);

// The rectangle copied unchanged.
void copy_area(ConstPicture source, const PixelRect& area, Picture out);

}  // namespace qalen::graphics
