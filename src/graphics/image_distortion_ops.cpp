/*
 * Image operations that move pixels rather than change their values. Most read the rectangle
 * `area` of a source at area.left + x, area.top + y and write an area-sized picture;
 * shuffle_pixels instead rearranges a whole picture in place. Flip and mirror copy rows or
 * reversed columns, mosaic fills blocks with their average colour, wave and swirl move each output
 * pixel's read position by trigonometric shifts clamped into the rectangle, and the shuffle
 * permutes colours inside 2 x 2 blocks. Mosaic and the shuffle leave each place's alpha where it
 * is.
 */
#include "graphics/image_distortion_ops.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace qalen::graphics {

namespace {

// Degrees to radians at two precisions; wave and swirl each keep their own factor, since a shift
// truncated to whole pixels can change with the last digits.
constexpr double kWaveRadiansPerDegree = 0.017453292;
constexpr double kSwirlRadiansPerDegree = 0.017453292519444445;

// A shift computed in floating point and truncated, kept within a range no picture reaches so the
// conversion is always defined.
std::int64_t truncated_shift(double value) {
    return static_cast<std::int64_t>(std::clamp(value, -1e9, 1e9));
}

// The four places of a 2 x 2 block: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right. Order k names,
// for each place in turn, the place (1-based) of the pixel that moves there.
constexpr std::array<std::array<std::uint8_t, 4>, 24> kShuffleOrders{{
    {4, 3, 2, 1}, {3, 4, 2, 1}, {4, 2, 3, 1}, {2, 4, 3, 1}, {3, 2, 4, 1}, {2, 3, 4, 1},
    {4, 3, 1, 2}, {3, 4, 1, 2}, {4, 1, 3, 2}, {1, 4, 3, 2}, {3, 1, 4, 2}, {1, 3, 4, 2},
    {4, 2, 1, 3}, {2, 4, 1, 3}, {4, 1, 2, 3}, {1, 4, 2, 3}, {2, 1, 4, 3}, {1, 2, 4, 3},
    {3, 2, 1, 4}, {2, 3, 1, 4}, {3, 1, 2, 4}, {1, 3, 2, 4}, {2, 1, 3, 4}, {1, 2, 3, 4},
}};

// Each place keeps its own alpha and takes the colour of the pixel its order names. Copying all
// four first keeps a later place from reading a colour already moved; the caller must keep x + 1
// and y + 1 inside the picture.
void shuffle_block(Picture picture, std::int64_t x, std::int64_t y, int order) {
    std::uint32_t* places[4] = {&picture.at(x, y), &picture.at(x + 1, y), &picture.at(x, y + 1),
                                &picture.at(x + 1, y + 1)};
    const std::uint32_t before[4] = {*places[0], *places[1], *places[2], *places[3]};
    const auto& moves = kShuffleOrders[static_cast<std::size_t>(order)];
    for (int i = 0; i < 4; ++i)
        *places[i] =
            (before[i] & kAlphaMask) | (before[moves[static_cast<std::size_t>(i)] - 1] & kColourMask);
}

}  // namespace

// Out row k takes source row bottom - k: with top 2 and bottom 5, out row 0 is source row 5 and
// out row 3 is source row 2.
void flip(ConstPicture source, const PixelRect& area, Picture out) {
    for (std::int64_t k = 0; k < area.height(); ++k)
        std::memcpy(out.row(k), source.row(area.bottom - k) + area.left,
                    static_cast<std::size_t>(area.width()) * 4);
}

void mirror(ConstPicture source, const PixelRect& area, Picture out) {
    for (std::int64_t y = area.top; y <= area.bottom; ++y) {
        const std::uint32_t* from = source.row(y);
        std::uint32_t* to = out.row(y - area.top);
        // The column is mirrored across the whole source width, not the rectangle's: with width 10
        // and left 2, out column 0 reads source column 7.
        for (std::int64_t k = 0; k < area.width(); ++k) to[k] = from[source.width - 1 - (area.left + k)];
    }
}

void mosaic(ConstPicture source, const PixelRect& area, Picture out, std::int64_t v) {
    // A block size below 1 is treated as 1, which copies the colours unchanged.
    const std::int64_t n = std::max<std::int64_t>(v, 1);
    const std::int64_t width = area.width();
    const std::int64_t height = area.height();
    // The first block starts at the anchor moved back by whole blocks to at or before 0.
    auto firstStart = [n](std::int64_t size) { return (size / 2) % n == 0 ? 0 : (size / 2) % n - n; };
    // Width 10 and n 4: (10 / 2) % 4 is 1, so blocks start at -3, 1, 5 and 9, the first cut to
    // column 0 and the last to column 9, and a block boundary falls on the centre column 5.
    for (std::int64_t by = firstStart(height); by < height; by += n) {
        const std::int64_t y0 = std::max<std::int64_t>(by, 0), y1 = std::min(by + n, height);
        for (std::int64_t bx = firstStart(width); bx < width; bx += n) {
            const std::int64_t x0 = std::max<std::int64_t>(bx, 0), x1 = std::min(bx + n, width);
            std::uint64_t sums[3] = {0, 0, 0};
            for (std::int64_t y = y0; y < y1; ++y)
                for (std::int64_t x = x0; x < x1; ++x) {
                    const std::uint32_t p = source.at(area.left + x, area.top + y);
                    for (int c = 0; c < 3; ++c) sums[c] += static_cast<std::uint64_t>(channel(p, c));
                }
            // Never 0: each block starts at or after 1 - n and before the size, so x0 < x1 and y0
            // < y1.
            const auto count = static_cast<std::uint64_t>((y1 - y0) * (x1 - x0));
            // Averages truncate; the colour is packed with alpha 0 so each pixel's own alpha can
            // be ORed in below.
            const std::uint32_t colour =
                pack_pixel(static_cast<int>(sums[0] / count), static_cast<int>(sums[1] / count),
                           static_cast<int>(sums[2] / count), 0);
            for (std::int64_t y = y0; y < y1; ++y)
                for (std::int64_t x = x0; x < x1; ++x)
                    out.at(x, y) = (source.at(area.left + x, area.top + y) & kAlphaMask) | colour;
        }
    }
}

void shuffle_pixels(Picture picture, std::int64_t v, CRuntimeRandom& random) {
    // v / 2 passes, so v below 2 changes nothing; odd passes shift the grid by one pixel so their
    // blocks straddle the previous pass's blocks.
    for (std::int64_t pass = 0; pass < v / 2; ++pass) {
        const std::int64_t shift = pass % 2;
        // The block corners of this pass's grid: shift, shift + 2, ... while the block fits.
        const std::int64_t columns = (picture.width - shift) / 2;
        const std::int64_t rows = (picture.height - shift) / 2;
        if (columns <= 0 || rows <= 0) continue;
        for (std::int64_t j = 0; j < rows; ++j)
            for (std::int64_t i = 0; i < columns; ++i) {
                // Shifted passes walk the blocks from the bottom-right back; each block takes one
                // random.next() in this order, so the same random state gives the same result.
                const std::int64_t bj = shift == 0 ? j : rows - 1 - j;
                const std::int64_t bi = shift == 0 ? i : columns - 1 - i;
                shuffle_block(picture, shift + 2 * bi, shift + 2 * bj, random.next() % 24);
            }
    }
}

void wave(ConstPicture source, const PixelRect& area, Picture out, std::int64_t v, std::int64_t w,
          WaveAxes axes) {
    // Any axes value other than Vertical enables the row shifts, and any other than Horizontal the
    // column shifts.
    const bool horizontal = axes != WaveAxes::Vertical;
    const bool vertical = axes != WaveAxes::Horizontal;
    // The shifts depend on the row (horizontal) or the column (vertical) alone.
    std::vector<std::int64_t> columnShift(static_cast<std::size_t>(area.width()), 0);
    // Columns use absolute x, not x - area.left, so moving the rectangle changes its wave; with v
    // 5 and w 0, column 0 has cos 0 = 1 and reads 5 rows further down.
    if (vertical)
        for (std::int64_t x = area.left; x <= area.right; ++x)
            columnShift[static_cast<std::size_t>(x - area.left)] = truncated_shift(
                static_cast<double>(v) *
                std::cos((static_cast<double>(x) + static_cast<double>(w)) * kWaveRadiansPerDegree));
    for (std::int64_t y = area.top; y <= area.bottom; ++y) {
        const std::int64_t rowShift =
            horizontal ? truncated_shift(static_cast<double>(v) *
                                         std::sin((static_cast<double>(y) + static_cast<double>(w)) *
                                                  kWaveRadiansPerDegree))
                       : 0;
        std::uint32_t* to = out.row(y - area.top);
        for (std::int64_t x = area.left; x <= area.right; ++x) {
            // Read positions are clamped into the rectangle, so pixels shifted past an edge repeat
            // that edge.
            const std::int64_t sx = std::clamp(x + rowShift, area.left, area.right);
            const std::int64_t sy =
                std::clamp(y + columnShift[static_cast<std::size_t>(x - area.left)], area.top, area.bottom);
            to[x - area.left] = source.at(sx, sy);
        }
    }
}

void swirl(ConstPicture source, const PixelRect& area, Picture out, std::int64_t v) {
    const std::int64_t width = area.width();
    const std::int64_t height = area.height();
    // Each output pixel reads the source pixel rotated about the centre by an angle that depends
    // on its whole-pixel distance from the centre, using cosine and sine scaled by 256.
    const std::int64_t cx = width / 2;
    const std::int64_t cy = height / 2;
    // About half the diagonal plus one, so the distance index covers the rectangle; the angle
    // falls by v / (10 count) degrees per step, reaching near 0 at the last entry.
    const auto count = static_cast<std::int64_t>(
        (std::hypot(static_cast<double>(width), static_cast<double>(height)) + 1) / 2 + 1);
    std::vector<std::int64_t> cosines(static_cast<std::size_t>(count));
    std::vector<std::int64_t> sines(static_cast<std::size_t>(count));
    // The angle falls step by step from v / 10 degrees, as the table has always been built.
    double angle = static_cast<double>(v) / 10.0;
    const double step = static_cast<double>(v) / (10.0 * static_cast<double>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const double radians = angle * kSwirlRadiansPerDegree;
        cosines[static_cast<std::size_t>(i)] = truncated_shift(256.0 * std::cos(radians));
        sines[static_cast<std::size_t>(i)] = truncated_shift(256.0 * std::sin(radians));
        angle -= step;
    }
    for (std::int64_t y = 0; y < height; ++y) {
        std::uint32_t* to = out.row(y);
        for (std::int64_t x = 0; x < width; ++x) {
            const auto distance = static_cast<std::int64_t>(
                std::hypot(static_cast<double>(std::abs(x - cx)), static_cast<double>(std::abs(y - cy))));
            // Distances past the table use its last entry.
            const auto i = static_cast<std::size_t>(std::min(distance, count - 1));
            const std::int64_t c = cosines[i], s = sines[i];
            // The shift by 8 removes the 256 scale, rounding negative products down. With v 0
            // every cosine is 256 and every sine 0, so sx is x and sy is y and the rectangle is
            // copied unchanged.
            const std::int64_t sx =
                std::clamp<std::int64_t>(cx + (((cy - y) * s + (x - cx) * c) >> 8), 0, width - 1);
            const std::int64_t sy =
                std::clamp<std::int64_t>(cy + (((x - cx) * s + (y - cy) * c) >> 8), 0, height - 1);
            to[x] = source.at(area.left + sx, area.top + sy);
        }
    }
}

}  // namespace qalen::graphics
