// The resize filters of the image operation command. Each scales a source rectangle of `source` to all of
// `out`. Nearest, bicubic and Lanczos 2 take the rectangle in whole pixels (inclusive); the two bilinear
// filters take it in 1/100 pixel, and `out` is then the output size divided by 100.
#pragma once

#include <cstdint>

#include "graphics/image_picture.hpp"
#include "graphics/pixel_rect.hpp"
#include "graphics/worker_pool.hpp"

namespace qalen::graphics {

// The worker-pool job kind of the supersampled bilinear resize.
inline constexpr int kSupersampledResizeJob = 41;

// 16.16 steps: output column i reads source column left + (i * step >> 16), step = (width << 16) / out width;
// rows likewise. Output pixels whose source lies outside the picture are 0.
void scale_nearest(ConstPicture source, const PixelRect& rect, Picture out);

// Positions in 1/256 pixel that map the first corner of the rectangle to the first output pixel and the last
// to the last; fractions sharpened ((f - 128) * 1.25 + 128, limited to 0..255); rows and columns whose source
// lies outside the picture are 0. The neighbour to the right or below is read within the picture.
void scale_bilinear(ConstPicture source, const PixelRect& rect100, Picture out);

// Bicubic (a = -1) on whole pixels: weights 1 - 2t^2 + t^3 (t <= 1) and 4 - 8t + 5t^2 - t^3 (1 < t <= 2) in
// 1/256 steps, x 256; output pixel centres mapped onto the rectangle's pixel centres; edges repeat the border
// pixels; sums divided by the sum of the weights, limited to 0..255.
void scale_bicubic(ConstPicture source, const PixelRect& rect, Picture out);

// Lanczos 2 on whole pixels: weights sinc(x) sinc(x / 2) for |x| < 2, the kernel widened by the inverse scale
// when shrinking, in 16.16 fixed point; edges mirrored; each sum divided by (sum of weights + 1) with
// rounding, limited to 0..255; alpha above 252 becomes 255. Rows first, then columns.
void scale_lanczos(ConstPicture source, const PixelRect& rect, Picture out);

// Bilinear with 2 x 2 supersampling: four bilinear samples a quarter of an output pixel before and after each
// output pixel's centre on both axes, averaged with rounding. Rows in bands over the worker pool (job 41,
// which this registers on first use); the result is the same with any number of workers.
void scale_supersampled(ConstPicture source, const PixelRect& rect100, Picture out, WorkerPool& workers);

}  // namespace qalen::graphics
