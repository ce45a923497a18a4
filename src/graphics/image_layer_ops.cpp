/*
 * Combines two layers' pixels, with the source placed at (x, y) on a destination. for_overlap
 * clips both to placed_overlap and calls a per-pixel lambda. The lambda composes, cross-fades or
 * compares, using moved_towards to interpolate channels. trim_box scans alpha for a bounding box.
 * add_margins copies the picture onto a grey canvas of the new size.
 */
#include "graphics/image_layer_ops.hpp"

#include <algorithm>
#include <cstring>

namespace qalen::graphics {

namespace {

// Colour grey with alpha 0, the same value the loader gives transparent pixels.
constexpr std::uint32_t kMarginGrey = 0x00808080u;

// Calls `apply(sourcePixel, destinationPixel&)` over the overlap.
template <class Apply>
void for_overlap(ConstPicture source, Picture destination, std::int64_t x, std::int64_t y, Apply&& apply) {
    const PixelRect overlap = placed_overlap(source, destination, x, y);
    for (std::int64_t dy = overlap.top; dy <= overlap.bottom; ++dy) {
        const std::uint32_t* from = source.row(dy - y);
        std::uint32_t* to = destination.row(dy);
        // dx - x and dy - y turn destination coordinates back into source coordinates. The overlap
        // keeps both inside their pictures.
        for (std::int64_t dx = overlap.left; dx <= overlap.right; ++dx) apply(from[dx - x], to[dx]);
    }
}

// Moves the first `channels` bytes from `from` towards `to` by weight / 256. Example: 100 towards
// 200 with weight 128 gives 100 + (100 * 128 >> 8) = 150. Passing 3 leaves the alpha byte
// untouched, and passing 4 includes it.
std::uint32_t moved_towards(std::uint32_t from, std::uint32_t to, std::int64_t weight, int channels) {
    std::uint32_t result = from;
    for (int c = 0; c < channels; ++c) {
        const std::int64_t a = channel(from, c);
        const std::int64_t value = a + (((channel(to, c) - a) * weight) >> 8);
        result = (result & ~(0xFFu << (8 * c))) | static_cast<std::uint32_t>(value) << (8 * c);
    }
    return result;
}

}  // namespace

PixelRect placed_overlap(ConstPicture source, ConstPicture destination, std::int64_t x, std::int64_t y) {
    return intersect(rect_at(x, y, source.width, source.height),
                     rect_at(0, 0, destination.width, destination.height));
}

void compose_onto(ConstPicture source, Picture destination, std::int64_t x, std::int64_t y,
                  std::int64_t sourceOpacity, std::int64_t destinationOpacity) {
    for_overlap(source, destination, x, y, [&](std::uint32_t s, std::uint32_t& d) {
        std::int64_t a = channel(s, 3);
        // An opacity of 256 or more leaves the alpha unscaled.
        if (sourceOpacity < 256) a = a * sourceOpacity / 256;
        std::int64_t A = channel(d, 3);
        if (destinationOpacity < 256) A = A * destinationOpacity / 256;
        // Example: A = 128 and a = 128 give 128 + 128 - 64 = 192, and a colour weight of 256 * 128
        // / 192 = 170. With A = 0 the weight is 256, so the source colour is taken whole.
        const std::int64_t combined = A + a - A * a / 255;
        if (combined == 0) return;
        // The colours come from moved_towards, and the alpha byte is replaced by the combined
        // alpha.
        const std::uint32_t moved = moved_towards(d, s, 256 * a / combined, 3);
        d = (moved & kColourMask) | static_cast<std::uint32_t>(combined) << 24;
    });
}

void cross_fade(ConstPicture source, Picture out, std::int64_t x, std::int64_t y, std::int64_t weight) {
    for_overlap(source, out, x, y,
                [weight](std::uint32_t s, std::uint32_t& d) { d = moved_towards(d, s, weight, 4); });
}

void keep_by_comparison(ConstPicture source, Picture destination, std::int64_t x, std::int64_t y,
                        bool keepEqual) {
    for_overlap(source, destination, x, y, [keepEqual](std::uint32_t s, std::uint32_t& d) {
        if (keepEqual)
            d = d == s ? d : 0u;
        else
            d = d == s ? 0u : s;
    });
}

PixelRect trim_box(ConstPicture picture, std::int64_t edges, std::int64_t threshold) {
    // A low byte of 0x80 or more gives a negative limit, so every pixel passes.
    const auto limit = static_cast<std::int64_t>(static_cast<std::int8_t>(threshold & 0xFF));
    // The box starts inverted, so the first passing pixel sets all four sides. If no pixel passes,
    // it stays inverted, and every requested edge gives an empty box.
    PixelRect found{picture.width, picture.height, -1, -1};
    for (std::int64_t y = 0; y < picture.height; ++y) {
        const std::uint32_t* row = picture.row(y);
        for (std::int64_t x = 0; x < picture.width; ++x)
            if (channel(row[x], 3) > limit) {
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
                found.top = std::min(found.top, y);
                found.bottom = std::max(found.bottom, y);
            }
    }
    return {(edges & 2) ? found.left : 0, (edges & 8) ? found.top : 0,
            (edges & 1) ? found.right : picture.width - 1, (edges & 4) ? found.bottom : picture.height - 1};
}

void add_margins(ConstPicture source, Picture out, std::int64_t left, std::int64_t top) {
    // The whole canvas is grey first, so any area the old picture does not cover is margin.
    std::fill(out.pixels, out.pixels + out.width * out.height, kMarginGrey);
    const PixelRect overlap =
        intersect(rect_at(left, top, source.width, source.height), rect_at(0, 0, out.width, out.height));
    for (std::int64_t y = overlap.top; y <= overlap.bottom; ++y)
        std::memcpy(out.row(y) + overlap.left, source.row(y - top) + (overlap.left - left),
                    static_cast<std::size_t>(overlap.width()) * 4);
}

}  // namespace qalen::graphics
