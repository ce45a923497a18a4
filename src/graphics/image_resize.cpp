/*
 * Scales a source rectangle into an output picture with five filters. Nearest, bicubic and Lanczos
 * take the rectangle in whole pixels; bilinear and supersampled take it in hundredths of a pixel.
 * Each filter first builds per-axis tables for every output column and row (a source index with a
 * fraction, or weighted taps), then combines them per pixel. The supersampled filter splits its
 * rows across the worker pool. Positions use fixed point with 256 or 65536 parts per pixel, and
 * floor_div makes negative coordinates round down.
 */
#include "graphics/image_resize.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace qalen::graphics {

namespace {

// Division rounding toward negative infinity: floor_div(-150, 100) is -2 where plain / gives -1; b
// must not be 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Edge pixels repeat: -3 becomes 0 and size + 2 becomes size - 1; size must be at least 1.
std::int64_t clamp_index(std::int64_t i, std::int64_t size) {
    return std::clamp<std::int64_t>(i, 0, size - 1);
}

// The fraction byte after sharpening.
std::array<std::uint8_t, 256> sharpening_table() {
    // Pushes fractions away from the middle by a factor of 1.25 and clamps them. Fractions 0..26
    // become 0, 64 becomes 48, 128 stays 128, and 230..255 become 255, so a position near a pixel
    // takes that pixel almost whole.
    std::array<std::uint8_t, 256> table{};
    for (int f = 0; f < 256; ++f)
        table[static_cast<std::size_t>(f)] =
            static_cast<std::uint8_t>(std::clamp(static_cast<int>((f - 128) * 1.25 + 128), 0, 255));
    return table;
}

// One axis of the bilinear scaler: for each output place, the source index (-1 when outside) and the
// fraction.
struct BilinearAxis {
    std::vector<std::int64_t> index;
    std::vector<std::uint8_t> fraction;
};

// Maps output places so that the first and last fall on first100 and last100. Example: first100 0,
// last100 900 and outSize 19 give divisor 1800 and pos = i * 128, so place 1 lies halfway between
// pixels 0 and 1, and place 18 lies on pixel 9 with fraction 0. With one output place the divisor
// is 100 and pos is just the start fraction.
BilinearAxis bilinear_axis(std::int64_t first100, std::int64_t last100, std::int64_t outSize,
                           std::int64_t size, const std::array<std::uint8_t, 256>& sharpen) {
    BilinearAxis axis;
    axis.index.resize(static_cast<std::size_t>(outSize));
    axis.fraction.resize(static_cast<std::size_t>(outSize));
    const std::int64_t span = last100 - first100;
    const std::int64_t out100 = outSize * 100;
    const std::int64_t divisor = out100 == 100 ? 100 : out100 - 100;
    const std::int64_t origin = floor_div(first100, 100);
    // The fractional part of first100 turned from hundredths into 1/256 with rounding: for
    // first100 250, origin is 2 and start is 128.
    const std::int64_t start = ((first100 - origin * 100) * 256 + 50) / 100;
    for (std::int64_t i = 0; i < outSize; ++i) {
        // When not shrinking, the scaled step is added to start; when shrinking, start is scaled
        // along with the step.
        const std::int64_t pos = out100 >= span ? start + floor_div(i * 256 * span, divisor)
                                                : floor_div((start + i * 256) * span, divisor);
        const std::int64_t at = origin + (pos >> 8);
        // -1 marks a place outside the source, which scale_bilinear turns into transparent black.
        axis.index[static_cast<std::size_t>(i)] = (at < 0 || at >= size) ? -1 : at;
        axis.fraction[static_cast<std::size_t>(i)] = sharpen[static_cast<std::size_t>(pos & 255)];
    }
    return axis;
}

// The 1/256 weight table of the bicubic kernel over distances 0..2 pixels.
std::array<std::int64_t, 513> bicubic_weights() {
    std::array<std::int64_t, 513> w{};
    for (int i = 0; i <= 512; ++i) {
        const double t = i / 256.0;
        const double value = t <= 1 ? 1 - 2 * t * t + t * t * t : 4 - 8 * t + 5 * t * t - t * t * t;
        w[static_cast<std::size_t>(i)] = std::lround(value * 256);
    }
    return w;
}

struct Tap {
    std::int64_t index;
    std::int64_t weight;
};
// The taps of one output place with their weight sum; results are divided by that sum, so the
// weights need not add up to a fixed value.
struct TapSet {
    std::vector<Tap> taps;
    std::int64_t total = 0;
};

// Bicubic taps of each output place on one axis: the output centre mapped onto the rectangle's centres.
std::vector<TapSet> bicubic_axis(std::int64_t first, std::int64_t count, std::int64_t outSize,
                                 std::int64_t size) {
    const std::array<std::int64_t, 513> w = bicubic_weights();
    std::vector<TapSet> axis(static_cast<std::size_t>(outSize));
    for (std::int64_t i = 0; i < outSize; ++i) {
        const std::int64_t pos = first * 256 + floor_div((2 * i + 1) * count * 256, 2 * outSize) - 128;
        const std::int64_t x = pos >> 8;
        const std::int64_t f = pos & 255;
        const std::int64_t distances[4] = {256 + f, f, 256 - f, 512 - f};
        TapSet& set = axis[static_cast<std::size_t>(i)];
        for (int k = 0; k < 4; ++k) {
            const std::int64_t weight = w[static_cast<std::size_t>(distances[k])];
            set.taps.push_back({clamp_index(x - 1 + k, size), weight});
            set.total += weight;
        }
    }
    return axis;
}

// Lanczos kernel with two lobes: sinc(x) times sinc(x/2), zero from |x| = 2 outward.
double lanczos2(double x) {
    if (x == 0) return 1;
    if (std::abs(x) >= 2) return 0;
    const double px = std::numbers::pi * x;
    return (std::sin(px) / px) * (std::sin(px / 2) / (px / 2));
}

// Reflects positions across the edges: -1 gives 0, -2 gives 1, size gives size - 1; anything still
// outside is clamped.
std::int64_t mirrored(std::int64_t i, std::int64_t size) {
    if (i < 0) i = -i - 1;
    if (i >= size) i = 2 * size - 1 - i;
    return clamp_index(i, size);
}

// When shrinking (scale above 1), the kernel is widened by scale, so each place draws on 2 * scale
// source pixels on either side. Example: count 4 and outSize 2 give scale 2 and support 4; place 0
// is centred at 0.5 and takes taps k = -3..4 at kernel positions -1.75..1.75. Weights are in
// 1/65536, and zero weights are dropped.
std::vector<TapSet> lanczos_axis(std::int64_t first, std::int64_t count, std::int64_t outSize,
                                 std::int64_t size) {
    const double scale = static_cast<double>(count) / static_cast<double>(outSize);
    const double widen = std::max(1.0, scale);
    const double support = 2 * widen;
    std::vector<TapSet> axis(static_cast<std::size_t>(outSize));
    for (std::int64_t i = 0; i < outSize; ++i) {
        const double centre = static_cast<double>(first) + (static_cast<double>(i) + 0.5) * scale - 0.5;
        TapSet& set = axis[static_cast<std::size_t>(i)];
        const auto low = static_cast<std::int64_t>(std::floor(centre - support)) + 1;
        const auto high = static_cast<std::int64_t>(std::floor(centre + support));
        for (std::int64_t k = low; k <= high; ++k) {
            const std::int64_t weight =
                std::lround(lanczos2((static_cast<double>(k) - centre) / widen) * 65536);
            if (weight == 0) continue;
            set.taps.push_back({mirrored(k, size), weight});
            set.total += weight;
        }
    }
    return axis;
}

// Rounds sum / (total + 1) and clamps it to 0..255; negative sums from the kernel's lobes give 0.
// With total 65536 and every tap at 255, the result is 255.
std::uint8_t lanczos_channel(std::int64_t sum, std::int64_t total) {
    if (sum <= 0 || total + 1 <= 0) return 0;
    return static_cast<std::uint8_t>(std::min<std::int64_t>(255, (sum + (total + 1) / 2) / (total + 1)));
}

struct SupersampledJob {
    ConstPicture source;
    Picture out;
    // Per output column and row: the two sample positions in 1/256 pixel.
    const std::vector<std::array<std::int64_t, 2>>* columns;
    const std::vector<std::array<std::int64_t, 2>>* rows;
};

// Two samples per output place, at one quarter and three quarters of its share of the span,
// shifted back by half a pixel; the span counts last100 inclusively. Example: first100 0, last100
// 100 and outSize 1 give span 200 and samples at 0 and 256, exactly pixels 0 and 1.
std::vector<std::array<std::int64_t, 2>> supersample_positions(std::int64_t first100, std::int64_t last100,
                                                               std::int64_t outSize) {
    const std::int64_t span100 = last100 - first100 + 100;
    std::vector<std::array<std::int64_t, 2>> positions(static_cast<std::size_t>(outSize));
    for (std::int64_t i = 0; i < outSize; ++i)
        for (int q = 0; q < 2; ++q)
            positions[static_cast<std::size_t>(i)][static_cast<std::size_t>(q)] =
                floor_div(first100 * 256, 100) - 128 +
                floor_div((4 * i + 1 + 2 * q) * span100 * 256, 4 * outSize * 100);
    return positions;
}

// Fills the output rows of one band; each output pixel sums four bilinear samples, two per axis,
// taken from the position tables.
void supersample_rows(const SupersampledJob& job, const RowBand& band) {
    const ConstPicture& s = job.source;
    for (std::int64_t y = band.first; y < band.end; ++y) {
        std::uint32_t* to = job.out.row(y);
        for (std::int64_t x = 0; x < job.out.width; ++x) {
            std::uint64_t sums[4] = {0, 0, 0, 0};
            for (const std::int64_t py : (*job.rows)[static_cast<std::size_t>(y)])
                for (const std::int64_t px : (*job.columns)[static_cast<std::size_t>(x)]) {
                    // Neighbours past an edge repeat the edge pixel, so unlike scale_nearest and
                    // scale_bilinear, nothing outside turns transparent.
                    const std::int64_t x0 = clamp_index(px >> 8, s.width),
                                       x1 = clamp_index((px >> 8) + 1, s.width);
                    const std::int64_t y0 = clamp_index(py >> 8, s.height),
                                       y1 = clamp_index((py >> 8) + 1, s.height);
                    const std::uint64_t fx = static_cast<std::uint64_t>(px & 255),
                                        fy = static_cast<std::uint64_t>(py & 255);
                    const std::uint32_t p00 = s.at(x0, y0), p01 = s.at(x1, y0), p10 = s.at(x0, y1),
                                        p11 = s.at(x1, y1);
                    for (int c = 0; c < 4; ++c) {
                        const std::uint64_t top = static_cast<std::uint64_t>(channel(p00, c)) * (256 - fx) +
                                                  static_cast<std::uint64_t>(channel(p01, c)) * fx;
                        const std::uint64_t bottom =
                            static_cast<std::uint64_t>(channel(p10, c)) * (256 - fx) +
                            static_cast<std::uint64_t>(channel(p11, c)) * fx;
                        sums[c] += top * (256 - fy) + bottom * fy;
                    }
                }
            // Four samples of 65536 parts each.
            to[x] = pack_pixel(
                static_cast<int>((sums[0] + 131072) >> 18), static_cast<int>((sums[1] + 131072) >> 18),
                static_cast<int>((sums[2] + 131072) >> 18), static_cast<int>((sums[3] + 131072) >> 18));
        }
    }
}

}  // namespace

// Steps through the rectangle in 1/65536 pixel: a rect width of 10 into an out width of 4 gives a
// step of 163840 (2.5 pixels), so column 3 reads left + 7. Rows and columns outside the source
// give transparent black. out's size must be at least 1, which resize checks.
void scale_nearest(ConstPicture source, const PixelRect& rect, Picture out) {
    const std::int64_t stepX = (rect.width() << 16) / out.width;
    const std::int64_t stepY = (rect.height() << 16) / out.height;
    for (std::int64_t y = 0; y < out.height; ++y) {
        std::uint32_t* to = out.row(y);
        const std::int64_t sy = rect.top + ((y * stepY) >> 16);
        if (sy < 0 || sy >= source.height) {
            std::fill(to, to + out.width, 0u);
            continue;
        }
        const std::uint32_t* from = source.row(sy);
        for (std::int64_t x = 0; x < out.width; ++x) {
            const std::int64_t sx = rect.left + ((x * stepX) >> 16);
            to[x] = (sx < 0 || sx >= source.width) ? 0u : from[sx];
        }
    }
}

// Each channel blends horizontally, truncates to 8 bits, then blends vertically. The lower and
// right neighbours are clamped at the last row and column, and each channel stays within 0..255.
void scale_bilinear(ConstPicture source, const PixelRect& rect100, Picture out) {
    const std::array<std::uint8_t, 256> sharpen = sharpening_table();
    const BilinearAxis columns = bilinear_axis(rect100.left, rect100.right, out.width, source.width, sharpen);
    const BilinearAxis rows = bilinear_axis(rect100.top, rect100.bottom, out.height, source.height, sharpen);
    for (std::int64_t y = 0; y < out.height; ++y) {
        std::uint32_t* to = out.row(y);
        const std::int64_t sy = rows.index[static_cast<std::size_t>(y)];
        if (sy < 0) {
            std::fill(to, to + out.width, 0u);
            continue;
        }
        const std::uint32_t fy = rows.fraction[static_cast<std::size_t>(y)];
        const std::uint32_t* row0 = source.row(sy);
        const std::uint32_t* row1 = source.row(std::min(sy + 1, source.height - 1));
        for (std::int64_t x = 0; x < out.width; ++x) {
            const std::int64_t sx = columns.index[static_cast<std::size_t>(x)];
            if (sx < 0) {
                to[x] = 0;
                continue;
            }
            const std::int64_t sx1 = std::min(sx + 1, source.width - 1);
            const std::uint32_t fx = columns.fraction[static_cast<std::size_t>(x)];
            std::uint32_t result = 0;
            for (int c = 0; c < 4; ++c) {
                const std::uint32_t top = (static_cast<std::uint32_t>(channel(row0[sx], c)) * (256 - fx) +
                                           static_cast<std::uint32_t>(channel(row0[sx1], c)) * fx) >>
                                          8;
                const std::uint32_t bottom = (static_cast<std::uint32_t>(channel(row1[sx], c)) * (256 - fx) +
                                              static_cast<std::uint32_t>(channel(row1[sx1], c)) * fx) >>
                                             8;
                result |= ((top * (256 - fy) + bottom * fy) >> 8) << (8 * c);
            }
            to[x] = result;
        }
    }
}

// The weights of the two axes multiply, so each sum is divided by the product of their totals (at
// least 1) and clamped, since the negative lobes can push a channel below 0 or above 255.
void scale_bicubic(ConstPicture source, const PixelRect& rect, Picture out) {
    const std::vector<TapSet> columns = bicubic_axis(rect.left, rect.width(), out.width, source.width);
    const std::vector<TapSet> rows = bicubic_axis(rect.top, rect.height(), out.height, source.height);
    for (std::int64_t y = 0; y < out.height; ++y) {
        const TapSet& ry = rows[static_cast<std::size_t>(y)];
        for (std::int64_t x = 0; x < out.width; ++x) {
            const TapSet& rx = columns[static_cast<std::size_t>(x)];
            std::int64_t sums[4] = {0, 0, 0, 0};
            for (const Tap& ty : ry.taps)
                for (const Tap& tx : rx.taps) {
                    const std::uint32_t p = source.at(tx.index, ty.index);
                    for (int c = 0; c < 4; ++c) sums[c] += ty.weight * tx.weight * channel(p, c);
                }
            const std::int64_t total = std::max<std::int64_t>(1, ry.total * rx.total);
            std::uint32_t result = 0;
            for (int c = 0; c < 4; ++c)
                result |= static_cast<std::uint32_t>(std::clamp<std::int64_t>(sums[c] / total, 0, 255))
                          << (8 * c);
            out.at(x, y) = result;
        }
    }
}

void scale_lanczos(ConstPicture source, const PixelRect& rect, Picture out) {
    const std::vector<TapSet> columns = lanczos_axis(rect.left, rect.width(), out.width, source.width);
    const std::vector<TapSet> rows = lanczos_axis(rect.top, rect.height(), out.height, source.height);
    // Rows first: every source row scaled to the output width.
    std::vector<std::uint32_t> between(static_cast<std::size_t>(out.width * source.height));
    for (std::int64_t y = 0; y < source.height; ++y) {
        const std::uint32_t* from = source.row(y);
        for (std::int64_t x = 0; x < out.width; ++x) {
            const TapSet& set = columns[static_cast<std::size_t>(x)];
            std::int64_t sums[4] = {0, 0, 0, 0};
            for (const Tap& t : set.taps)
                for (int c = 0; c < 4; ++c) sums[c] += t.weight * channel(from[t.index], c);
            between[static_cast<std::size_t>(y * out.width + x)] =
                pack_pixel(lanczos_channel(sums[0], set.total), lanczos_channel(sums[1], set.total),
                           lanczos_channel(sums[2], set.total), lanczos_channel(sums[3], set.total));
        }
    }
    // In the second pass each output row filters the intermediate rows by its row taps; the
    // mirrored indices lie within the source height, which is between's row count.
    for (std::int64_t y = 0; y < out.height; ++y) {
        const TapSet& set = rows[static_cast<std::size_t>(y)];
        for (std::int64_t x = 0; x < out.width; ++x) {
            std::int64_t sums[4] = {0, 0, 0, 0};
            for (const Tap& t : set.taps) {
                const std::uint32_t p = between[static_cast<std::size_t>(t.index * out.width + x)];
                for (int c = 0; c < 4; ++c) sums[c] += t.weight * channel(p, c);
            }
            std::uint8_t alpha = lanczos_channel(sums[3], set.total);
            // Alpha values of 253 and 254 are raised to 255.
            if (alpha > 252) alpha = 255;
            out.at(x, y) =
                pack_pixel(lanczos_channel(sums[0], set.total), lanczos_channel(sums[1], set.total),
                           lanczos_channel(sums[2], set.total), alpha);
        }
    }
}

// Registers the job kind with the pool once, then runs it over out.height rows. The job holds
// pointers to the two local position tables, which must outlive the work it runs.
void scale_supersampled(ConstPicture source, const PixelRect& rect100, Picture out, WorkerPool& workers) {
    const auto columns = supersample_positions(rect100.left, rect100.right, out.width);
    const auto rows = supersample_positions(rect100.top, rect100.bottom, out.height);
    if (!workers.has_kind(kSupersampledResizeJob))
        workers.register_kind<SupersampledJob>(kSupersampledResizeJob, supersample_rows);
    workers.run_job(kSupersampledResizeJob, SupersampledJob{source, out, &columns, &rows}, out.height);
}

}  // namespace qalen::graphics
