/*
 * Scales a 32-bit pixel picture bilinearly between two corners given in hundredths of a source
 * pixel. plan_bilinear first builds, for each axis, every destination pixel's source pixel and an
 * 8-bit weight toward the next pixel. The row functions then blend the four neighbours of every
 * destination pixel, one channel byte at a time. The weights pass through a sharpening table that
 * pushes fractions away from the middle, and destination pixels whose source lies outside the
 * picture become 0. With SSE2, rows go through a path that keeps across-blended source rows
 * between destination rows; otherwise, and in the scalar entry, each pixel is blended on its own.
 */
#include "display/scale_bilinear.hpp"

#include <algorithm>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qalen::display {

namespace {

// Stretches fractions away from 128 by 1.25: f up to 26 becomes 0, f from 230 becomes 255, 64
// becomes 48 and 192 becomes 208. A pixel close to a source pixel therefore takes that pixel
// almost whole.
constexpr std::array<std::uint8_t, 256> makeSharpening() {
    std::array<std::uint8_t, 256> table{};
    for (int f = 0; f < 256; ++f) {
        // trunc of the whole expression: 127 gives 126.75 -> 126, not 128 - 1.
        const int value = static_cast<int>((f - 128) * 1.25 + 128.0);
        table[static_cast<std::size_t>(f)] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kSharpening = makeSharpening();

std::int64_t floorDiv100(std::int64_t value) {
    // Rounds toward minus infinity, unlike /: -150 gives -2, where -150 / 100 gives -1.
    return value >= 0 ? value / 100 : -((-value + 99) / 100);
}

// One channel byte of the four neighbours, blended across then down.
inline std::uint32_t blendChannel(std::uint32_t p00, std::uint32_t p01, std::uint32_t p10, std::uint32_t p11,
                                  std::uint32_t fx, std::uint32_t fy, int shift) {
    const std::uint32_t a = (p00 >> shift) & 0xFF, b = (p01 >> shift) & 0xFF;
    const std::uint32_t c = (p10 >> shift) & 0xFF, d = (p11 >> shift) & 0xFF;
    // Weights are 0..255 out of 256, so fx = 0 yields a exactly. Every result stays within 0..255,
    // which leaves the other channels' bits untouched after the shift.
    const std::uint32_t top = (a * (256 - fx) + b * fx) >> 8;
    const std::uint32_t bottom = (c * (256 - fx) + d * fx) >> 8;
    return ((top * (256 - fy) + bottom * fy) >> 8) << shift;
}

inline std::uint32_t blendPixel(std::uint32_t p00, std::uint32_t p01, std::uint32_t p10, std::uint32_t p11,
                                std::uint32_t fx, std::uint32_t fy) {
    return blendChannel(p00, p01, p10, p11, fx, fy, 0) | blendChannel(p00, p01, p10, p11, fx, fy, 8) |
           blendChannel(p00, p01, p10, p11, fx, fy, 16) | blendChannel(p00, p01, p10, p11, fx, fy, 24);
}

// The right and lower neighbours of the last column and row lie past the picture: the next row's first pixel,
// and past the last row the canvas's spare row, which holds transparent black. Rows far enough from the end
// read all four neighbours inside the picture.
bool rowReadsInside(const BilinearScale& s, std::int64_t sourceRow) {
    // The plain path reads lower[sx + 1], which for the last column is the first pixel of the row
    // after the lower one, so that row must exist too. With height 100, rows 0..97 go plain and
    // rows 98..99 go checked.
    return sourceRow + 2 < s.sourceHeight;
}

inline std::uint32_t pixelAt(const BilinearScale& s, std::int64_t index) {
    // Any index at or past width * height reads 0 instead of memory.
    return index < s.sourceWidth * s.sourceHeight ? s.source[index] : 0u;
}

void scaleRowChecked(const BilinearScale& s, std::int64_t sourceRow, std::uint32_t fy, std::uint32_t* out) {
    const std::int64_t base = sourceRow * s.sourceWidth;
    for (std::int64_t i = 0; i < s.destWidth; ++i) {
        const std::int32_t sx = s.columns.source[static_cast<std::size_t>(i)];
        // -1 from bilinear_axis marks a column outside the source.
        if (sx < 0) {
            out[i] = 0;
            continue;
        }
        const std::uint32_t fx = s.columns.weight[static_cast<std::size_t>(i)];
        const std::int64_t at = base + sx;
        out[i] = blendPixel(pixelAt(s, at), pixelAt(s, at + 1), pixelAt(s, at + s.sourceWidth),
                            pixelAt(s, at + s.sourceWidth + 1), fx, fy);
    }
}

void scaleRowPlain(const BilinearScale& s, std::int64_t sourceRow, std::uint32_t fy, std::uint32_t* out) {
    const std::uint32_t* upper = s.source + sourceRow * s.sourceWidth;
    const std::uint32_t* lower = upper + s.sourceWidth;
    for (std::int64_t i = 0; i < s.destWidth; ++i) {
        const std::int32_t sx = s.columns.source[static_cast<std::size_t>(i)];
        if (sx < 0) {
            out[i] = 0;
            continue;
        }
        const std::uint32_t fx = s.columns.weight[static_cast<std::size_t>(i)];
        out[i] = blendPixel(upper[sx], upper[sx + 1], lower[sx], lower[sx + 1], fx, fy);
    }
}

#if defined(__SSE2__)
// The weights of one fraction for a pixel pair in 16-bit lanes: 256 - f for the first pixel's four channels,
// f for the second's.
struct alignas(16) WeightPair {
    // alignas(16) is needed by the aligned load in weightsOf.
    std::uint16_t lanes[8];
};
constexpr std::array<WeightPair, 256> makeWeightPairs() {
    std::array<WeightPair, 256> table{};
    for (int f = 0; f < 256; ++f)
        for (int lane = 0; lane < 8; ++lane)
            table[static_cast<std::size_t>(f)].lanes[lane] =
                static_cast<std::uint16_t>(lane < 4 ? 256 - f : f);
    return table;
}
constexpr std::array<WeightPair, 256> kWeightPairs = makeWeightPairs();

inline __m128i weightsOf(std::uint32_t fraction) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kWeightPairs[fraction].lanes));
}

// The across-blend of one source row for every destination column, as packed pixels (each channel's result is
// at most 255). Row `r` may be the row past the picture: its reads, and those past the end, are transparent
// black, as in scaleRowChecked.
void blendAcross(const BilinearScale& s, std::int64_t r, std::uint32_t* out) {
    // For any r before the last row, reading two pixels at sx reaches at most the next row's first
    // pixel, which exists.
    const bool inside = (r + 1) * s.sourceWidth < s.sourceWidth * s.sourceHeight;  // r + 1 < height
    const std::uint32_t* row = s.source + r * s.sourceWidth;
    const __m128i zero = _mm_setzero_si128();
    alignas(16) std::uint32_t pair[2];
    for (std::int64_t i = 0; i < s.destWidth; ++i) {
        const std::int32_t sx = s.columns.source[static_cast<std::size_t>(i)];
        if (sx < 0) {
            out[i] = 0;
            continue;
        }
        __m128i a;
        if (inside) {
            a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + sx));
        } else {
            const std::int64_t at = r * s.sourceWidth + sx;
            pair[0] = pixelAt(s, at);
            pair[1] = pixelAt(s, at + 1);
            a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair));
        }
        // Widening to 16 bits makes room for products up to 255 * 256 = 65280, which fit the
        // unsigned 16-bit lanes.
        a = _mm_mullo_epi16(_mm_unpacklo_epi8(a, zero),
                            weightsOf(s.columns.weight[static_cast<std::size_t>(i)]));
        // Shifting the register by 8 bytes lines up pixel sx + 1's weighted lanes under pixel
        // sx's. The sum is a * (256 - f) + b * f, as in blendChannel, and after >> 8 each lane is
        // at most 255, so the pack never saturates.
        a = _mm_srli_epi16(_mm_add_epi16(a, _mm_srli_si128(a, 8)), 8);
        out[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(a, a)));
    }
}

// The down-blend of two across-blended rows, two pixels at a time.
void blendDown(const std::uint32_t* top, const std::uint32_t* bottom, std::uint32_t fy, std::int64_t width,
               std::uint32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wTop = _mm_set1_epi16(static_cast<short>(256 - fy));
    const __m128i wBottom = _mm_set1_epi16(static_cast<short>(fy));
    std::int64_t i = 0;
    // Two packed pixels per step fill eight 16-bit lanes; an odd last pixel goes through the loop
    // below.
    for (; i + 2 <= width; i += 2) {
        const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + i)), zero);
        const __m128i b =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + i)), zero);
        const __m128i v =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, wTop), _mm_mullo_epi16(b, wBottom)), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
    }
    for (; i < width; ++i) {
        const __m128i t = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(top[i])), zero);
        const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bottom[i])), zero);
        const __m128i v =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, wTop), _mm_mullo_epi16(b, wBottom)), 8);
        out[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
    }
}

// Enlarging reads each source row for several destination rows: its across-blend is made once and kept while
// the next destination row still needs it. The arithmetic is the same, step for step, so are the bytes.
void scaleRowsCached(const BilinearScale& s, std::int64_t firstRow, std::int64_t endRow) {
    if (s.destWidth <= 0 || s.destHeight <= 0 || s.source == nullptr) return;
    firstRow = std::max<std::int64_t>(firstRow, 0);
    endRow = std::min(endRow, s.destHeight);
    const auto width = static_cast<std::size_t>(s.destWidth);
    std::vector<std::uint32_t> rows(width * 2);
    std::uint32_t* upper = rows.data();
    std::uint32_t* lower = rows.data() + width;
    std::int64_t upperRow = -1, lowerRow = -1;
    for (std::int64_t j = firstRow; j < endRow; ++j) {
        std::uint32_t* out = s.destination + j * s.destWidth;
        const std::int32_t sy = s.rows.source[static_cast<std::size_t>(j)];
        // Rows outside the source are zeroed and leave the kept rows as they were.
        if (sy < 0) {
            std::fill_n(out, s.destWidth, 0u);
            continue;
        }
        // When the kept lower row is the sy this destination row needs, the buffers swap and only
        // sy + 1 is blended. Enlarging 2x, destination rows 0 and 1 both use source rows 0 and 1;
        // destination row 2 swaps and blends only source row 2.
        if (upperRow != sy) {
            if (lowerRow == sy) {
                std::swap(upper, lower);
                std::swap(upperRow, lowerRow);
            } else {
                blendAcross(s, sy, upper);
                upperRow = sy;
            }
        }
        if (lowerRow != sy + 1) {
            // For the last source row, sy + 1 lies past the picture, and blendAcross gives 0 for
            // it.
            blendAcross(s, sy + 1, lower);
            lowerRow = sy + 1;
        }
        blendDown(upper, lower, s.rows.weight[static_cast<std::size_t>(j)], s.destWidth, out);
    }
}
#endif

using RowFunction = void (*)(const BilinearScale&, std::int64_t, std::uint32_t, std::uint32_t*);

void scaleRows(const BilinearScale& s, std::int64_t firstRow, std::int64_t endRow, RowFunction inside) {
    // An empty destination or a null source draws nothing. The row range is clamped, so callers
    // may split the rows into spans.
    if (s.destWidth <= 0 || s.destHeight <= 0 || s.source == nullptr) return;
    firstRow = std::max<std::int64_t>(firstRow, 0);
    endRow = std::min(endRow, s.destHeight);
    for (std::int64_t j = firstRow; j < endRow; ++j) {
        std::uint32_t* out = s.destination + j * s.destWidth;
        const std::int32_t sy = s.rows.source[static_cast<std::size_t>(j)];
        if (sy < 0) {
            std::fill_n(out, s.destWidth, 0u);
            continue;
        }
        const std::uint32_t fy = s.rows.weight[static_cast<std::size_t>(j)];
        // Rows near the end go through pixelAt on every read; the others use the unchecked row
        // function passed in.
        if (rowReadsInside(s, sy))
            inside(s, sy, fy, out);
        else
            scaleRowChecked(s, sy, fy, out);
    }
}

}  // namespace

std::uint8_t sharpened_fraction(std::uint8_t fraction) {
    return kSharpening[fraction];
}

BilinearAxis bilinear_axis(std::int64_t first100, std::int64_t last100, std::int64_t destSize,
                           std::int64_t sourceSize) {
    BilinearAxis axis;
    if (destSize <= 0) return axis;
    axis.source.resize(static_cast<std::size_t>(destSize));
    axis.weight.resize(static_cast<std::size_t>(destSize));
    const std::int64_t span = last100 - first100;
    const std::int64_t dest100 = destSize * 100;
    // The first destination pixel maps to the first corner, the last to the last corner.
    const std::int64_t divisor = dest100 == 100 ? 100 : dest100 - 100;
    const std::int64_t origin = floorDiv100(first100);
    // first100 = 150 gives origin 1 and start (50 * 256 + 50) / 100 = 128; -50 gives origin -1 and
    // the same 128.
    const std::int64_t start = ((first100 - origin * 100) * 256 + 50) / 100;  // fraction of the first corner
    const bool enlarging = dest100 >= span;
    for (std::int64_t i = 0; i < destSize; ++i) {
        // Enlarging adds start unscaled, while shrinking scales start along with the step.
        // Example: corners 0 and 300 with 7 destination pixels give divisor 600. Pixel 1 lands at
        // position 128 (source 0, half way), pixel 2 at 256 (source 1), and pixel 6 at 768 (source
        // 3).
        const std::int64_t position =
            enlarging ? start + (i * 256) * span / divisor : (start + i * 256) * span / divisor;
        const std::int64_t pixel = origin + (position >> 8);
        const auto at = static_cast<std::size_t>(i);
        // An out-of-range pixel gets -1 and weight 0, and the row functions write 0 for it.
        if (pixel < 0 || pixel >= sourceSize) {
            axis.source[at] = -1;
            axis.weight[at] = 0;
        } else {
            axis.source[at] = static_cast<std::int32_t>(pixel);
            axis.weight[at] = kSharpening[static_cast<std::size_t>(position & 0xFF)];
        }
    }
    return axis;
}

BilinearScale plan_bilinear(std::uint32_t* destination, const std::uint32_t* source, std::int64_t sourceWidth,
                            std::int64_t sourceHeight, std::int64_t left100, std::int64_t top100,
                            std::int64_t right100, std::int64_t bottom100, std::int64_t destWidth,
                            std::int64_t destHeight) {
    BilinearScale s;
    s.destination = destination;
    s.source = source;
    // Negative sizes become 0, so the scale calls draw nothing. The plan keeps both pointers as
    // given, so both buffers must stay valid while rows are drawn.
    s.sourceWidth = std::max<std::int64_t>(sourceWidth, 0);
    s.sourceHeight = std::max<std::int64_t>(sourceHeight, 0);
    s.destWidth = std::max<std::int64_t>(destWidth, 0);
    s.destHeight = std::max<std::int64_t>(destHeight, 0);
    s.columns = bilinear_axis(left100, right100, s.destWidth, s.sourceWidth);
    s.rows = bilinear_axis(top100, bottom100, s.destHeight, s.sourceHeight);
    return s;
}

void scale_bilinear_rows_scalar(const BilinearScale& s, std::int64_t firstRow, std::int64_t endRow) {
    // Always takes the per-pixel path, even where SSE2 is compiled in.
    scaleRows(s, firstRow, endRow, scaleRowPlain);
}

void scale_bilinear_rows(const BilinearScale& s, std::int64_t firstRow, std::int64_t endRow) {
#if defined(__SSE2__)
    scaleRowsCached(s, firstRow, endRow);
#else
    scaleRows(s, firstRow, endRow, scaleRowPlain);
#endif
}

}  // namespace qalen::display
