// Rotation of a picture about its centre (width / 2, height / 2) by whole degrees, into a picture of the same
// size. 0 copies and 180 turns the picture exactly; other angles step 16.16 sample positions from pixel to
// pixel. Output pixels whose samples do not lie inside the source are 0 (transparent black).
#pragma once

#include <cstdint>

#include "graphics/image_picture.hpp"

namespace qalen::graphics {

// The angle reduced into 0..359 (a negative angle counts back from 360).
std::int64_t reduced_angle(std::int64_t degrees);

// `bilinear` asks for bilinear sampling, which 90 and 270 degrees never use. `out` has the source's size.
void rotate_picture(ConstPicture source, Picture out, std::int64_t degrees, bool bilinear);

}  // namespace qalen::graphics
