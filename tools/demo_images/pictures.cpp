/*
 * Draws the demo pictures pixel by pixel from formulas: a sky with a sun and hills, a soft-edged
 * character, a radial glow and a colour panel. Each shape's edge comes from coverage, which turns
 * a distance outside the shape into opacity. argb packs the channels after rounding and clamping
 * them. demoPictures returns the four pictures in a fixed order.
 */
#include "demo_images/pictures.hpp"

#include <algorithm>
#include <cmath>

namespace demo_images {

namespace {

// Clamping lets formulas overshoot: the panel's alpha 120 + x reaches 269 at x = 149 and saturates
// at 255.
std::uint32_t argb(double a, double r, double g, double b) {
    const auto byte = [](double v) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// 1 inside, 0 outside, with a soft edge `soft` pixels wide.
double coverage(double distanceOutside, double soft) {
    // At the edge itself coverage is 0.5. With soft = 3, a point 1.5 pixels inside gives 1 and one
    // 1.5 pixels outside gives 0.
    return std::clamp(0.5 - distanceOutside / soft, 0.0, 1.0);
}

// The sky shades with t = y/599. A sun disc of radius 60 at (620, 170) pulls the colour toward
// (255, 210, 120). Below the wavy line around y = 430, the hills replace the colour outright.
Picture background() {
    Picture p{"bg", 800, 600, false, {}};
    p.pixels.resize(800 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const double t = y / 599.0;
            double r = 40 + 120 * t, g = 80 + 100 * t, b = 180 - 40 * t;  // evening sky
            const double sun = coverage(std::hypot(x - 620.0, y - 170.0) - 60.0, 3.0);
            r += (255 - r) * sun;
            g += (210 - g) * sun;
            b += (120 - b) * sun;
            if (y > 430 + 12 * std::sin(x / 60.0)) {  // hills
                r = 50 + 20 * std::sin(x / 17.0);
                g = 110 + (y - 430) / 4.0;
                b = 60;
            }
            p.pixels[static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)] = argb(255, r, g, b);
        }
    return p;
}

// A head circle of radius 38 at (80, 50) over a body that widens by 0.25 pixels per row from 30 at
// y = 90. The body's sides and its bottom at y = 236 are softened through max, which keeps the
// larger distance outside. Each pixel takes the colour of whichever shape covers it more, and the
// shade darkens toward the right.
Picture character() {
    Picture p{"chara", 160, 240, true, {}};
    p.pixels.resize(160 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 160; ++x) {
            const double head = coverage(std::hypot(x - 80.0, y - 50.0) - 38.0, 2.0);
            const double bodyX = std::abs(x - 80.0) - (30.0 + (y - 90) * 0.25);
            const double body = y >= 88 && y < 236 ? coverage(std::max(bodyX, y - 236.0), 2.0) : 0.0;
            const double a = std::max(head, body);
            const bool isHead = head >= body;
            const double shade = 1.0 - (x - 40) / 300.0;
            p.pixels[static_cast<std::size_t>(y) * 160 + static_cast<std::size_t>(x)] =
                isHead ? argb(255 * a, 250 * shade, 215 * shade, 185 * shade)
                       : argb(255 * a, 200 * shade, 60 * shade, 90 * shade);
        }
    return p;
}

// Opacity falls off with the square of 1 - d, from full at the centre (63.5, 63.5) to none at
// radius 64.
Picture glow() {
    Picture p{"glow", 128, 128, true, {}};
    p.pixels.resize(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double d = std::hypot(x - 63.5, y - 63.5) / 64.0;
            const double a = std::clamp(1.0 - d, 0.0, 1.0);
            p.pixels[static_cast<std::size_t>(y) * 128 + static_cast<std::size_t>(x)] =
                argb(255 * a * a, 255, 230, 140);
        }
    return p;
}

// Green runs across the full range, x × 255/149 reaching 255 at the last column. Red falls by 2
// per row.
Picture panel() {
    Picture p{"panel", 150, 90, true, {}};
    p.pixels.resize(150 * 90);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 150; ++x)
            p.pixels[static_cast<std::size_t>(y) * 150 + static_cast<std::size_t>(x)] =
                argb(120 + x, 255 - y * 2, x * 255 / 149.0, 128 + 127 * std::sin(y / 9.0));
    return p;
}

}  // namespace

std::vector<Picture> demoPictures() {
    return {background(), character(), glow(), panel()};
}

}  // namespace demo_images
