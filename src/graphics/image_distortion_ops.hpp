// The operations of the image operation command that move pixels: flip, mirror, mosaic, the pixel shuffle,
// the waves and the swirl. Each reads the rectangle `area` of `source` and writes `out`, a picture of the
// rectangle's size.
#pragma once

#include <cstdint>

#include "graphics/image_picture.hpp"
#include "graphics/pixel_rect.hpp"
#include "script/random_generators.hpp"

namespace qalen::graphics {

// Output row k is the rectangle's row bottom - k.
void flip(ConstPicture source, const PixelRect& area, Picture out);
// Output column k is the layer's column width - 1 - (left + k): the reflection is across the whole layer.
void mirror(ConstPicture source, const PixelRect& area, Picture out);

// Blocks of n x n (n = max(v, 1)) whose colours become their average; alpha stays per pixel. The block grid
// is anchored in the middle of the rectangle: a block boundary passes through column width / 2 and row
// height / 2, and the blocks at the edges are cut.
void mosaic(ConstPicture source, const PixelRect& area, Picture out, std::int64_t v);

// v / 2 passes over the picture in 2 x 2 blocks; each block's four colours are put into one of the 24 orders
// of four, chosen as rand() % 24; alpha stays. Even passes walk the grid that starts at the top-left pixel
// forwards (rows top to bottom, blocks left to right); odd passes walk the grid shifted by one pixel right
// and down backwards (rows bottom to top, blocks right to left). Blocks that would reach past the picture are
// skipped and draw no number.
void shuffle_pixels(Picture picture, std::int64_t v, CRuntimeRandom& random);

enum class WaveAxes { Horizontal, Vertical, Both };
// Output pixel (x, y) (layer coordinates) takes the source pixel (x + trunc(v sin((y + w) degrees)), y)
// (horizontal) and/or (x, y + trunc(v cos((x + w) degrees))) (vertical), limited to the rectangle.
void wave(ConstPicture source, const PixelRect& area, Picture out, std::int64_t v, std::int64_t w,
          WaveAxes axes);

// Turns the rectangle's picture around its centre by an angle that falls from v / 10 degrees at the centre
// to 0 at the outside.
void swirl(ConstPicture source, const PixelRect& area, Picture out, std::int64_t v);

}  // namespace qalen::graphics
