/*
 * Rasterised characters are written into a layer's 32-bit pixels by sampling an ink bitmap row by
 * row into one alpha byte per column. Each alpha is then drawn with a colour interpolated across
 * the cell from four corner colours, at a position rotated by the orientation. The lookup tables
 * and SmallDivider keep that per-pixel work to table reads and multiplies. base_pattern must turn
 * the slot's gradient into the upright cell's pattern before corner_colours picks the corners.
 * Otherwise the gradient would rotate with the glyph.
 */
#include "text/glyph_cell.hpp"

#include <algorithm>
#include <vector>

namespace qalen::text {

namespace {

// For a byte of the ink bitmap: the ink (zero) bits of its high nibble times 256 plus those of its low
// nibble, so four rows add up to both nibbles' counts at once.
constexpr std::array<std::uint16_t, 256> kNibbleInk = [] {
    std::array<std::uint16_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        int high = 0, low = 0;
        for (int bit = 0; bit < 4; ++bit) {
            high += ((b >> (4 + bit)) & 1) == 0;
            low += ((b >> bit) & 1) == 0;
        }
        // The high count sits in the upper byte, and a nibble has at most 16 ink bits over four
        // rows, so neither byte can carry into the other. For example, 0x0F gives 4 * 256 + 0.
        table[static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(high * 256 + low);
    }
    return table;
}();

// Coverage alpha of an ink count 0..31.
constexpr std::array<std::uint8_t, 32> kInkAlpha = [] {
    // Each ink bit adds 18, capped at 255. For example, 14 of 16 inked bits give 252, and 15 or 16
    // give 255.
    std::array<std::uint8_t, 32> table{};
    for (int c = 0; c < 32; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(std::min(18 * c, 255));
    return table;
}();

// The base pattern of a slot pattern 1..8 for orientations 1, 2, 3.
constexpr std::uint8_t kTurnedPattern[3][8] = {
    {3, 4, 2, 1, 8, 5, 6, 7},
    {2, 1, 4, 3, 7, 8, 5, 6},
    {4, 3, 1, 2, 6, 7, 8, 5},
};

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb unpack(std::uint32_t c) {
    return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
            static_cast<int>(c & 0xFF)};
}
std::uint32_t pack(const Rgb& c) {
    return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b);
}

// a + (b - a) * n / d per channel, dividing toward zero; a when d is 0 (a single row or column).
Rgb between(const Rgb& a, const Rgb& b, std::int64_t n, std::int64_t d) {
    if (d == 0) return a;
    return {static_cast<int>(a.r + (b.r - a.r) * n / d), static_cast<int>(a.g + (b.g - a.g) * n / d),
            static_cast<int>(a.b + (b.b - a.b) * n / d)};
}

// Division of small numbers (|n| below 2^16) by a fixed divisor from 1 to 256 through a multiply: the same
// quotients as the division, truncated toward zero, without a division per pixel.
class SmallDivider {
  public:
    // The reciprocal is 2^32 / divisor rounded up. For divisor 19 it is 226050911, and 38 *
    // 226050911 >> 32 gives 2, the same as 38 / 19. A divisor of 0 or less leaves the reciprocal
    // 0, so usable() must be checked before divide().
    explicit SmallDivider(std::int64_t divisor)
        : divisor_(divisor),
          reciprocal_(divisor > 0 ? ((std::uint64_t{1} << 32) + divisor - 1) / divisor : 0) {}
    int divide(int n) const {
        const auto magnitude = static_cast<std::uint64_t>(n < 0 ? -n : n);
        const int q = static_cast<int>((magnitude * reciprocal_) >> 32);
        return n < 0 ? -q : q;
    }
    bool usable() const { return divisor_ > 0 && divisor_ <= 256; }

  private:
    std::int64_t divisor_;
    std::uint64_t reciprocal_;
};

std::uint32_t colour_value(std::int64_t colour) {
    return static_cast<std::uint32_t>(colour) & 0xFFFFFF;
}

void composite_pixel(std::uint32_t& pixel, const Rgb& colour, unsigned alpha) {
    // The coverage weight is alpha + 1 (1..256), and blended is the union of the old and new
    // alpha. For an opaque pixel and alpha 127 it stays 255, and each channel moves 128/256 of the
    // way to the colour. For a transparent pixel and alpha 255 the result is the colour itself at
    // alpha 255.
    const unsigned w = alpha + 1;
    const unsigned a = pixel >> 24;
    const unsigned blended = a + w - ((a * w) >> 8) - 1;
    const int divisor = static_cast<int>(blended) + 1;
    const int iw = static_cast<int>(w);
    const int b = static_cast<int>(pixel & 0xFF);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    const int nb = b + (colour.b - b) * iw / divisor;
    const int ng = g + (colour.g - g) * iw / divisor;
    const int nr = r + (colour.r - r) * iw / divisor;
    pixel = blended << 24 | static_cast<std::uint32_t>(nr) << 16 | static_cast<std::uint32_t>(ng) << 8 |
            static_cast<std::uint32_t>(nb);
}

}  // namespace

// Each orientation remaps the pattern so that it looks the same after the turn. For orientation 1,
// pattern 1 (top to bottom) becomes 3 (left to right), because the upright left column lands on
// the screen's top row.
std::uint8_t base_pattern(std::uint8_t pattern, std::uint8_t orientation) {
    if (pattern == 0 || pattern > 8 || orientation < 1 || orientation > 3) return pattern;
    return kTurnedPattern[orientation - 1][pattern - 1];
}

std::array<std::uint32_t, 4> corner_colours(std::uint8_t basePattern, std::uint32_t colour1,
                                            std::uint32_t colour2) {
    const Rgb a = unpack(colour1);
    const Rgb b = unpack(colour2);
    const std::uint32_t A = colour1 & 0xFFFFFF;
    const std::uint32_t B = colour2 & 0xFFFFFF;
    // M is the per-channel midpoint, truncated; diagonal patterns use it for the two corners that
    // lie between A and B.
    const std::uint32_t M = pack(between(a, b, 1, 2));
    // Patterns 1 and 2 run top to bottom, 3 and 4 run left to right, and 5 to 8 run diagonally
    // with the midpoint at the other corners. Any other value, including 0, is a single colour.
    switch (basePattern) {
        case 1:
            return {A, A, B, B};
        case 2:
            return {B, B, A, A};
        case 3:
            return {A, B, A, B};
        case 4:
            return {B, A, B, A};
        case 5:
            return {A, M, M, B};
        case 6:
            return {M, A, B, M};
        case 7:
            return {B, M, M, A};
        case 8:
            return {M, B, A, M};
        default:
            return {A, A, A, A};
    }
}

bool write_cell(graphics::PixelBuffer& pixels, std::int64_t x, std::int64_t y, const InkBitmap& ink,
                const CellStyle& style) {
    const std::int64_t size = style.size;
    const std::int64_t height = style.cellHeight;
    if (size <= 0 || height <= 0 || ink.side() == 0) return false;
    // The bitmap must be the one built for this size: a column beyond it has nothing to sample.
    if ((style.antialias ? (size + 1) / 2 : (size + 7) / 8) > ink.stride()) return false;
    // q is the cell height as a percentage of the size, and it maps output rows to ink rows. With
    // size 20 and height 20, q is 100 and row r samples ink rows 4r..4r+3, or row r without
    // anti-aliasing. A taller cell stretches the ink.
    const std::int64_t q = 100 * height / size;
    if (q <= 0) return false;
    const bool turned = style.orientation == 1 || style.orientation == 3;
    const std::int64_t footprintWidth = turned ? height : size;
    const std::int64_t footprintHeight = turned ? size : height;
    if (x < 0 || y < 0 || x > pixels.width() - footprintWidth || y > pixels.height() - footprintHeight)
        return false;

    const std::uint32_t colour1 = colour_value(style.colour1);
    // A second colour of -1 gives a one-colour cell.
    const std::uint32_t colour2 = style.colour2 == -1 ? colour1 : colour_value(style.colour2);
    const auto corners = corner_colours(base_pattern(style.gradient, style.orientation), colour1, colour2);
    const Rgb topLeft = unpack(corners[0]), topRight = unpack(corners[1]);
    const Rgb bottomLeft = unpack(corners[2]), bottomRight = unpack(corners[3]);

    const int side = ink.side();
    const SmallDivider columns(size - 1);
    // The multiply-based division covers sizes 2..257. Size 1 has no column range to divide and
    // falls back to between, which returns left.
    const bool fast = columns.usable();
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(size));
    for (std::int64_t r = 0; r < height; ++r) {
        // Coverage of the row.
        if (style.antialias) {
            // Ink rows at or beyond the bitmap's side count as no ink. Each ink byte covers two
            // output columns of four ink pixels each, so c advances by 2 and reads byte c / 2.
            const std::int64_t first = 400 * r / q;
            std::fill(alpha.begin(), alpha.end(), 0);
            for (std::int64_t c = 0; c < size; c += 2) {
                unsigned sum = 0;
                for (std::int64_t k = 0; k < 4; ++k)
                    if (first + k < side) sum += kNibbleInk[ink.row(static_cast<int>(first + k))[c / 2]];
                alpha[static_cast<std::size_t>(c)] = kInkAlpha[sum >> 8];
                if (c + 1 < size) alpha[static_cast<std::size_t>(c + 1)] = kInkAlpha[sum & 0xFF];
            }
        } else {
            // Without anti-aliasing, one ink pixel gives one output pixel: fully covered or not at
            // all.
            const std::int64_t source = 100 * r / q;
            for (std::int64_t c = 0; c < size; ++c)
                alpha[static_cast<std::size_t>(c)] =
                    source < side && ink.ink(static_cast<int>(c), static_cast<int>(source)) ? 255 : 0;
        }

        // The edge colours are interpolated over the rows. A single-row cell has divisor 0 and
        // keeps the top colours.
        const Rgb left = between(topLeft, bottomLeft, r, height - 1);
        const Rgb right = between(topRight, bottomRight, r, height - 1);
        const Rgb delta{right.r - left.r, right.g - left.g, right.b - left.b};
        const bool flat = delta.r == 0 && delta.g == 0 && delta.b == 0;
        for (std::int64_t c = 0; c < size; ++c) {
            const unsigned a = alpha[static_cast<std::size_t>(c)];
            if (style.composite && a == 0) continue;  // no ink leaves the pixel as it was
            std::int64_t dx = c, dy = r;
            // The upright (c, r) is mapped into the turned footprint, whose width is the cell
            // height for orientations 1 and 3; the range test above keeps every (dx, dy) inside
            // the picture.
            switch (style.orientation) {
                case 1:
                    dx = height - 1 - r, dy = c;
                    break;
                case 2:
                    dx = size - 1 - c, dy = height - 1 - r;
                    break;
                case 3:
                    dx = r, dy = size - 1 - c;
                    break;
                default:
                    break;
            }
            std::uint32_t& pixel = pixels.row(y + dy)[x + dx];
            // left + (right - left) * c / (size - 1) per channel, as the division gives it.
            Rgb colour = left;
            if (!flat) {
                const int ic = static_cast<int>(c);
                colour =
                    fast ? Rgb{left.r + columns.divide(delta.r * ic), left.g + columns.divide(delta.g * ic),
                               left.b + columns.divide(delta.b * ic)}
                         : between(left, right, c, size - 1);
            }
            // Compositing blends into the existing pixel. Anti-aliased replacement stores the
            // coverage as alpha, and one-bit replacement writes opaque colour where there is ink
            // and opaque black elsewhere.
            if (style.composite)
                composite_pixel(pixel, colour, a);
            else if (style.antialias)
                pixel = static_cast<std::uint32_t>(a) << 24 | pack(colour);
            else
                pixel = a != 0 ? 0xFF000000u | pack(colour) : 0xFF000000u;
        }
    }
    return true;
}

}  // namespace qalen::text
