/*
 * Rotates a picture about its integer centre (width / 2, height / 2) into an output of the same
 * size by stepping 16.16 fixed-point source positions along each output row. reduced_angle folds
 * the angle first. 0 is a block copy and 180 reverses both indices; every other angle computes cos
 * and sin scaled by 65536 once and adds them pixel by pixel. Nearest sampling takes the integer
 * part of the position, and bilinear_sample blends four neighbours with 8-bit fractions.
 */
#include "graphics/image_rotation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qalen::graphics {

namespace {

constexpr double kPi = 3.1415926535;

bool inside(std::int64_t x, std::int64_t y, ConstPicture p) {
    return x >= 0 && y >= 0 && x < p.width && y < p.height;
}

// The second neighbour column and row are found by adding |c| and |sn|, the size of one output
// step, to the position. If any of the four neighbours lies off the picture, the result is 0.
std::uint32_t bilinear_sample(ConstPicture s, std::int64_t X, std::int64_t Y, std::int64_t c, std::int64_t sn,
                              bool& ok) {
    const std::int64_t x0 = X >> 16, y0 = Y >> 16;
    const std::int64_t x1 = (X + std::abs(c)) >> 16, y1 = (Y + std::abs(sn)) >> 16;
    ok = inside(x0, y0, s) && inside(x1, y1, s) && inside(x1, y0, s) && inside(x0, y1, s);
    if (!ok) return 0;
    // The fractions are bits 8..15 of the 16.16 position, in 0..255; for example X = 0x28000 gives
    // x0 = 2 and fx = 128.
    const std::int64_t fx = (X >> 8) & 255, fy = (Y >> 8) & 255;
    const std::uint32_t p00 = s.at(x0, y0), p10 = s.at(x1, y0), p01 = s.at(x0, y1), p11 = s.at(x1, y1);
    std::uint32_t result = 0;
    for (int ch = 0; ch < 4; ++ch) {
        const std::int64_t a = channel(p00, ch), b = channel(p10, ch), d = channel(p01, ch),
                           e = channel(p11, ch);
        // Each channel is blended across both rows and then between them, each shift by 8 dividing
        // by 256. The 0xFF mask keeps every channel inside its own byte.
        const std::int64_t top = a + (((b - a) * fx) >> 8);
        const std::int64_t bottom = d + (((e - d) * fx) >> 8);
        result |= static_cast<std::uint32_t>((top + (((bottom - top) * fy) >> 8)) & 0xFF) << (8 * ch);
    }
    return result;
}

}  // namespace

std::int64_t reduced_angle(std::int64_t degrees) {
    // Adding 360 after the first remainder lifts negative angles: -90 gives -90, then 270; 450
    // gives 90.
    return ((degrees % 360) + 360) % 360;
}

void rotate_picture(ConstPicture source, Picture out, std::int64_t degrees, bool bilinear) {
    const std::int64_t w = source.width, h = source.height;
    const std::int64_t theta = reduced_angle(degrees);
    if (theta == 0) {
        // Copies w * h pixels of 4 bytes as one block, so the output must hold the source's size.
        std::memcpy(out.pixels, source.pixels, static_cast<std::size_t>(w * h) * 4);
        return;
    }
    if (theta == 180) {
        for (std::int64_t y = 0; y < h; ++y)
            for (std::int64_t x = 0; x < w; ++x) out.at(x, y) = source.at(w - 1 - x, h - 1 - y);
        return;
    }
    const bool quarter = theta == 90 || theta == 270;
    // Quarter turns always sample nearest, even when bilinear is asked for.
    const bool nearest = !bilinear || quarter;
    const double radians = static_cast<double>(theta) * kPi / 180;
    const auto c = static_cast<std::int64_t>(std::cos(radians) * 65536);
    const auto s = static_cast<std::int64_t>(std::sin(radians) * 65536);
    const std::int64_t cx = w / 2, cy = h / 2;
    // At a quarter turn only the columns the turned picture covers are worked.
    const std::int64_t spanFirst = quarter ? std::max<std::int64_t>(0, w / 2 - h / 2) : 0;
    // For example, w = 10 and h = 4 work columns 3..6; the rest become 0.
    const std::int64_t spanEnd = quarter ? std::min<std::int64_t>(w, w / 2 + h / 2) : w;
    for (std::int64_t y = 0; y < h; ++y) {
        std::uint32_t* to = out.row(y);
        // The sample position of the row's first pixel, then stepped along the row.
        std::int64_t X = cx * 65536 + c * (0 - cx) - s * (y - cy);
        std::int64_t Y = cy * 65536 + s * (0 - cx) + c * (y - cy);
        // Moving one output column moves the source position by (c, s), the 16.16 cosine and sine.
        for (std::int64_t x = 0; x < w; ++x, X += c, Y += s) {
            if (x < spanFirst || x >= spanEnd) {
                to[x] = 0;
                continue;
            }
            if (nearest) {
                // The shift takes the whole pixel; inside() turns any position off the picture
                // into 0.
                const std::int64_t sx = X >> 16, sy = Y >> 16;
                to[x] = inside(sx, sy, source) ? source.at(sx, sy) : 0u;
            } else {
                bool ok = false;
                to[x] = bilinear_sample(source, X, Y, c, s, ok);
            }
        }
    }
}

}  // namespace qalen::graphics
