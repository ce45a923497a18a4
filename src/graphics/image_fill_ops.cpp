/*
 * Changes a whole picture in place, only inside the rows of an inclusive rectangle. fill writes a
 * colour, an alpha byte or a whole pixel into each pixel of the rectangle. transparency_ramp
 * scales the alpha of every column of those rows by a factor that depends only on the column.
 */
#include "graphics/image_fill_ops.hpp"

#include <algorithm>

namespace qalen::graphics {

void fill(Picture picture, const PixelRect& area, FillKind kind, std::int64_t v) {
    const auto value = static_cast<std::uint32_t>(v);
    for (std::int64_t y = area.top; y <= area.bottom; ++y) {
        std::uint32_t* row = picture.row(y);
        for (std::int64_t x = area.left; x <= area.right; ++x) switch (kind) {
                case FillKind::OpaqueColour:
                    // Only the low 24 bits of v are kept and the alpha is forced to opaque.
                    row[x] = kAlphaMask | (value & kColourMask);
                    break;
                case FillKind::Alpha:
                    // The colour bits stay and only the low byte of v becomes the alpha.
                    row[x] = (row[x] & kColourMask) | (value & 0xFFu) << 24;
                    break;
                case FillKind::Pixel:
                    row[x] = value;
                    break;
            }
    }
}

void transparency_ramp(Picture picture, const PixelRect& area, std::int64_t c1, std::int64_t c2) {
    // The ends are limited before the lambda captures them, so the ramp always starts and stops
    // inside the picture's columns.
    c1 = std::clamp<std::int64_t>(c1, 0, picture.width - 1);
    c2 = std::clamp<std::int64_t>(c2, 0, picture.width - 1);
    // The factor of each column: -1 leaves the pixel, 0..255 scales its alpha.
    auto factor = [c1, c2](std::int64_t x) -> std::int64_t {
        if (c1 < c2) {
            if (x < c1) return -1;
            if (x > c2) return 0;
            // Example with c1 = 0 and c2 = 10: column 5 gives 255 - 1275 / 10 = 128, so an alpha
            // of 200 becomes 200 * 128 / 255 = 100.
            return static_cast<std::uint8_t>(255 - (x - c1) * 255 / (c2 - c1));
        }
        if (c1 > c2) {
            if (x > c1) return -1;
            if (x < c2) return 0;
            return static_cast<std::uint8_t>((x - c2) * 255 / (c1 - c2));
        }
        // With equal ends, columns up to and including c1 are left alone and every later column
        // gets alpha 0.
        return x > c1 ? 0 : -1;
    };
    for (std::int64_t x = 0; x < picture.width; ++x) {
        const std::int64_t r = factor(x);
        if (r < 0) continue;
        for (std::int64_t y = area.top; y <= area.bottom; ++y) {
            std::uint32_t& p = picture.at(x, y);
            const auto alpha = static_cast<std::uint32_t>(channel(p, 3) * r / 255);
            p = (p & kColourMask) | alpha << 24;
        }
    }
}

}  // namespace qalen::graphics
