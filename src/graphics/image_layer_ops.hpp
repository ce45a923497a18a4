// The pixel work of the image operations between two layers: the source placed at (x, y) on a destination
// (clipped to both), the box a trim keeps, and a canvas changed by margins.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/image_picture.hpp"
#include "graphics/pixel_rect.hpp"

namespace qalen::graphics {

// The part of the destination that the source placed at (x, y) covers, in destination pixels; empty when
// they do not meet.
PixelRect placed_overlap(ConstPicture source, ConstPicture destination, std::int64_t x, std::int64_t y);

// Alpha onto alpha: A' = A + a - A a / 255 and the colours moved towards the source by (256 a / A') / 256,
// where a is the source's alpha scaled by `sourceOpacity` (0..256) and A the destination's, first scaled by
// `destinationOpacity`. Where both alphas are 0 the destination pixel stays.
void compose_onto(ConstPicture source, Picture destination, std::int64_t x, std::int64_t y,
                  std::int64_t sourceOpacity, std::int64_t destinationOpacity);

// Into `out` (a copy of `destination`): where the source covers it, each channel moved from the destination
// towards the source by weight / 256.
void cross_fade(ConstPicture source, Picture out, std::int64_t x, std::int64_t y, std::int64_t weight);

// Where the source covers the destination: pixels equal to the source's become 0 and the others the source's
// (`keepEqual` false), or equal pixels stay and the others become 0 (`keepEqual` true).
void keep_by_comparison(ConstPicture source, Picture destination, std::int64_t x, std::int64_t y,
                        bool keepEqual);

// The box of the pixels whose alpha is above `threshold` (the low byte of the parameter as a signed value),
// on the edges `edges` asks for (8 top, 4 bottom, 2 left, 1 right; the others stay at the picture's edges).
// Empty when an edge is asked for and no pixel passes.
PixelRect trim_box(ConstPicture picture, std::int64_t edges, std::int64_t threshold);

// The picture with margins added (negative margins cut), into `out` of the new size: filled with 0x00808080
// and the old picture copied at (left, top).
void add_margins(ConstPicture source, Picture out, std::int64_t left, std::int64_t top);

}  // namespace qalen::graphics
