#include "graphics/colour_adjustment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qalen::graphics {
namespace {

std::uint32_t pixel(int a, int r, int g, int b) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

TEST(ColourAdjustment, SpotValues) {
    struct Case {
        std::uint32_t in;
        std::int32_t balance, saturation;
        std::uint32_t expected;
    };
    const Case cases[] = {
        // Colour balance 0xFF8080 pushes red towards 255 and leaves green and blue; alpha is copied.
        {pixel(0x40, 100, 100, 100), 0xFF8080, 128, pixel(0x40, 100 + (155 * 127 >> 7), 100, 100)},
        {pixel(0xFF, 0, 50, 255), 0x008080, 128, pixel(0xFF, 0, 50, 255)},
        {pixel(0xFF, 200, 100, 40), 0x800080, 128, pixel(0xFF, 200, 0, 40)},
        {pixel(0xFF, 200, 100, 40), 0x1808080, 128, pixel(0xFF, 200, 100, 40)},  // only the low 24 bits count
        // Saturation 0 turns a pixel grey: (200 + 100 + 40) / 3 = 113.
        {pixel(0x80, 200, 100, 40), 0x808080, 0, pixel(0x80, 113, 113, 113)},
        {pixel(0x80, 200, 100, 40), 0x808080, 64, pixel(0x80, 200 + ((113 - 200) * 64 >> 7), 106, 76)},
        // Above 128 the factor is limited so that no channel leaves 0..255.
        {pixel(0xFF, 250, 128, 0), 0x808080, 256, pixel(0xFF, 250, 128, 0)},   // blue at 0 allows no move
        {pixel(0xFF, 200, 128, 60), 0x808080, 256, pixel(0xFF, 254, 127, 6)},  // red limits the factor to 99
    };
    for (const Case& c : cases) {
        std::uint32_t p = c.in;
        apply_colour_balance(&p, 1, c.balance);
        apply_saturation(&p, 1, c.saturation);
        EXPECT_EQ(p, c.expected) << std::hex << c.in << " " << c.balance << " " << std::dec << c.saturation;
    }
}

TEST(ColourAdjustment, StrongSaturationStaysInRangeAndMovesAwayFromGrey) {
    for (int g = 129; g <= 256; g += 127)
        for (int r = 0; r < 256; r += 5)
            for (int gr = 0; gr < 256; gr += 7)
                for (int b = 0; b < 256; b += 11) {
                    const std::uint32_t in = pixel(0xFF, r, gr, b);
                    const std::uint32_t out = saturated(in, g);
                    const int grey = (r + gr + b) / 3;
                    const int channels[3] = {r, gr, b};
                    const int shifts[3] = {16, 8, 0};
                    for (int i = 0; i < 3; ++i) {
                        const int before = channels[i];
                        const int after = static_cast<int>((out >> shifts[i]) & 0xFF);
                        // Never towards grey, never past the far end.
                        if (before >= grey)
                            EXPECT_GE(after, before);
                        else
                            EXPECT_LE(after, before);
                    }
                }
}

}  // namespace
}  // namespace qalen::graphics
