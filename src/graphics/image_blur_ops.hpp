// The blurs of the image operation command: box blurs along rows, columns or both, the weighted blur and the
// shadow. Each reads the rectangle `area` of `source` and writes `out`, a picture of the rectangle's size.
//
// A window of radius n around a pixel runs from n before to n after it, cut at the rectangle's edges, so only
// pixels inside the rectangle are averaged. The weighted blur's profile over a window of 2n + 1 places is 512
// on the plateau n - n/4 .. n + n/4 and halves (512 >> step) with each step further out, reaching 1 at the
// ninth step and 0 beyond; places count from the first pixel of the cut window, so a window cut at its start
// uses the profile from its beginning and its peak moves towards the inside. Every result is the exact
// integer quotient of the weighted sum by the sum of the weights; a window so short that all its weights are
// 0 (a small rectangle and a large radius) takes the plain average instead.
//
// The sums slide along the rows and columns, so the cost does not grow with the radius.
#pragma once

#include <cstdint>

#include "graphics/image_picture.hpp"
#include "graphics/pixel_rect.hpp"

namespace qalen::graphics {

// Which channels a blur averages; the others are copied.
inline constexpr unsigned kBlurColours = 0x7;
inline constexpr unsigned kBlurAlpha = 0x8;
inline constexpr unsigned kBlurAll = 0xF;

enum class BlurDirection { Rows, Columns, Both };

// Box blur of radius max(n, 1).
void box_blur(ConstPicture source, const PixelRect& area, Picture out, std::int64_t radius,
              BlurDirection direction, unsigned channels);
// Weighted blur of radius max(n, 1), along rows and then columns.
void weighted_blur(ConstPicture source, const PixelRect& area, Picture out, std::int64_t radius,
                   unsigned channels);
// Black, with the weighted blur of the source's alpha as alpha.
void shadow(ConstPicture source, const PixelRect& area, Picture out, std::int64_t radius);

// The weight of place k (0..2n) of the weighted profile of radius n.
std::uint32_t weighted_profile_weight(std::int64_t radius, std::int64_t k);

}  // namespace qalen::graphics
