/*
 * Per-pixel colour operations on 32-bit pixels whose bytes 0, 1 and 2 are the colour channels and
 * byte 3 alpha. Most run through map_area, which walks the inclusive rectangle and writes row y -
 * area.top of out; maps of single bytes go through a 256-entry table. Saturation and balance copy
 * the rectangle, then adjust the copy in place.
 */
#include "graphics/image_colour_ops.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/colour_adjustment.hpp"

namespace qalen::graphics {

namespace {

template <class PixelMap>
void map_area(ConstPicture source, const PixelRect& area, Picture out, PixelMap&& map) {
    for (std::int64_t y = area.top; y <= area.bottom; ++y) {
        const std::uint32_t* from = source.row(y) + area.left;
        std::uint32_t* to = out.row(y - area.top);
        for (std::int64_t x = 0, n = area.width(); x < n; ++x) to[x] = map(from[x]);
    }
}

// One table for the three colour channels: the operation is the same byte map on each.
template <class ByteMap>
void map_colour_bytes(ConstPicture source, const PixelRect& area, Picture out, ByteMap&& byteMap) {
    // The table costs 256 calls of byteMap whatever the rectangle's size, and one table serves all
    // three colour bytes.
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(byteMap(c));
    map_area(source, area, out, [&table](std::uint32_t p) {
        return pack_pixel(table[p & 0xFFu], table[(p >> 8) & 0xFFu], table[(p >> 16) & 0xFFu], channel(p, 3));
    });
}

}  // namespace

void copy_area(ConstPicture source, const PixelRect& area, Picture out) {
    for (std::int64_t y = area.top; y <= area.bottom; ++y)
        std::memcpy(out.row(y - area.top), source.row(y) + area.left,
                    static_cast<std::size_t>(area.width()) * 4);
}

void brighten(ConstPicture source, const PixelRect& area, Picture out, std::int64_t v) {
    // v 128 leaves colours unchanged; with v 200 a channel of 100 becomes 172, and with v 0 it
    // becomes -28, clamped to 0.
    map_colour_bytes(source, area, out, [v](int c) { return std::clamp<std::int64_t>(c + v - 128, 0, 255); });
}

void negate(ConstPicture source, const PixelRect& area, Picture out) {
    // XOR with the colour mask turns each colour byte c into 255 - c and leaves the alpha bits as
    // they are.
    map_area(source, area, out, [](std::uint32_t p) { return p ^ kColourMask; });
}

void sepia(ConstPicture source, const PixelRect& area, Picture out) {
    map_area(source, area, out, [](std::uint32_t p) {
        // The weights sum to 1024, so z / 2^20 is the weighted average of the channels: a grey
        // pixel of 100 gives z = 100 * 2^20, then blue 55, green 99 and red 117.
        const std::int64_t y = 117 * channel(p, 0) + 601 * channel(p, 1) + 306 * channel(p, 2);
        const std::int64_t z = 1024 * y;
        // Divisions truncate toward zero, so a slightly negative difference gives 0 as well.
        const auto blue = std::max<std::int64_t>(0, (z - 46347025) / (1 << 20));
        const auto green = std::max<std::int64_t>(0, (z - 287585) / (1 << 20));
        const auto red = std::min<std::int64_t>(255, (z + 18748416) >> 20);
        return pack_pixel(static_cast<int>(blue), static_cast<int>(green), static_cast<int>(red),
                          channel(p, 3));
    });
}

void saturate(ConstPicture source, const PixelRect& area, Picture out, std::int64_t saturation) {
    copy_area(source, area, out);
    // The adjustment spans out.width * out.height pixels, so out must be exactly the rectangle's
    // size.
    apply_saturation(out.pixels, static_cast<std::size_t>(out.width * out.height),
                     static_cast<std::int32_t>(saturation));
}

void balance_colours(ConstPicture source, const PixelRect& area, Picture out, std::int64_t balance) {
    copy_area(source, area, out);
    apply_colour_balance(out.pixels, static_cast<std::size_t>(out.width * out.height),
                         static_cast<std::int32_t>(balance));
}

void threshold(Picture picture, const PixelRect& area, std::int64_t v) {
    for (std::int64_t y = area.top; y <= area.bottom; ++y) {
        std::uint32_t* row = picture.row(y);
        // Here x and y index the picture itself, not an area-sized copy. Comparing with 3 v avoids
        // a division: with v 100, a pixel of 90, 100, 110 sums to 300 and turns white; v 0 makes
        // every pixel white and v 256 every pixel black.
        for (std::int64_t x = area.left; x <= area.right; ++x) {
            const std::uint32_t p = row[x];
            const std::int64_t sum = channel(p, 0) + channel(p, 1) + channel(p, 2);
            row[x] = (p & kAlphaMask) | (sum >= 3 * v ? kColourMask : 0u);
        }
    }
}

}  // namespace qalen::graphics
