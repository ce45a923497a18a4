/*
 * Checks the blend arithmetic against plain restatements. blend_value is compared with plain_value
 * for every byte pair of every mode, then at named edge values. The sum tables, the truncating
 * reciprocal and alpha product, and build_mask_curve's weight table are checked too, including
 * clamped opacity and weights that stay in 0..256 whatever level and softness are given.
 */
#include "graphics/blend_tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphics/alpha_copy_tables.hpp"
#include "graphics/mask_curve.hpp"

namespace qalen::graphics {
namespace {

// Each mode written out directly, with plain divisions and a floating-point square root.
int plain_value(int mode, int s, int d) {
    // Modes are numbered from 0. Integer division truncates throughout, and -1 comes back for
    // numbers outside the switch.
    switch (mode) {
        case 0:
            return s;
        case 1:
            return std::min(s + d, 255);
        case 2:
            return std::max(s - d, 0);
        case 3:
            // Truncation makes 254 * 254 / 255 come out at 253, one of the edge cases below.
            return s * d / 255;
        case 4:
            // A black destination gives 255 for any positive source and 0 for a black one, so
            // there is never a division by zero.
            if (d == 0) return s > 0 ? 255 : 0;
            return std::min(255, 255 * s / d);
        case 5:
            return s + d - s * d / 255;
        case 6:
            return std::max(s, d);
        case 7:
            return std::min(s, d);
        case 8:
            return std::abs(s - d);
        case 9:
            // The product is truncated before it is doubled; 255 with 255 gives 510 - 2 * 255 = 0.
            return s + d - 2 * (s * d / 255);
        case 10:
            if (d < 128) return 2 * s * d / 255;
            if (d == 128) return s;
            // The upper branch can pass 255 and wraps modulo 256: s = 0, d = 255 gives 509 % 256 =
            // 253, and d = 129 gives 257 % 256 = 1.
            return (2 * d - 1 + s * (512 - 2 * d) / 255) % 256;
        case 11:
            // s goes up to 255 at most, so the divisor is at least 1.
            return std::min(255, 256 * d / (256 - s));
        case 12:
            // s + 1 is at least 1; s = 0, d = 254 gives 255 - 256 = -1, which clamps to 0.
            return std::max(0, 255 - 256 * (255 - d) / (s + 1));
        case 13:
            return std::clamp(s + d - 255, 0, 255);
        case 14:
            if (s < 128) return 2 * s * d / 255;
            if (s == 128) return d;
            // Hard light is overlay with s and d swapped, including the wrap: s = 255, d = 0 gives
            // 253.
            return (2 * s - 1 + d * (512 - 2 * s) / 255) % 256;
        case 15: {
            int v;
            if (s < 128) {
                // The square root's fraction is dropped after the subtraction, and negative
                // products shift down. For s = 0, d = 128: k = 16372 and (-128 * 16372) >> 15 =
                // -64, so 64. For s = 255, d = 32 the scaled branch gives k = 8721 and 127 * 8721
                // >> 15 = 33, so 65. For d = 33 the halved branch gives 127 * 16369 >> 16 = 31, so
                // 64.
                const int k = static_cast<int>(16384 - std::sqrt(256.0 - d));
                v = d + (((s - 128) * k) >> 15);
            } else if (d <= 32) {
                const int k = static_cast<int>(16384 - std::sqrt(256.0 - d) * (768 - 8 * d));
                v = d + (((s - 128) * k) >> 15);
            } else {
                const int k = static_cast<int>(16384 - std::sqrt(256.0 - d));
                v = d + (((s - 128) * k) >> 16);
            }
            return std::clamp(v, 0, 255);
        }
        case 16:
            // s = 0 and s = 255 are handled apart, so 2 * s and 510 - 2 * s are never zero
            // divisors.
            if (s < 128) return s == 0 ? 0 : std::max(0, 255 - 255 * (255 - d) / (2 * s));
            return s == 255 ? 255 : std::min(255, 255 * d / (510 - 2 * s));
        case 17:
            return std::clamp(d + 2 * s - 256, 0, 255);
        case 18:
            // s = 100, d = 250 gives min(250, 200) = 200; s = 200, d = 10 gives max(10, 145) =
            // 145.
            return s < 128 ? std::min(d, 2 * s) : std::max(d, 2 * s - 255);
    }
    return -1;
}

TEST(BlendModes, EveryModeMatchesItsFormulaForEveryPair) {
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
        int mismatches = 0;
        // All 65536 pairs are tried for each mode; at most three are reported, but the final count
        // covers every mismatch.
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d)
                if (blend_value(mode, s, d) != plain_value(mode, s, d) && ++mismatches <= 3)
                    ADD_FAILURE() << "mode " << mode << " s " << s << " d " << d << ": "
                                  << blend_value(mode, s, d) << " instead of " << plain_value(mode, s, d);
        EXPECT_EQ(mismatches, 0) << "mode " << mode;
    }
}

TEST(BlendModes, EdgeValues) {
    struct Case {
        int mode, s, d, expected;
    };
    const std::vector<Case> cases = {
        {kBlendSubtract, 10, 200, 0},  // source minus destination, never below 0
        {kBlendSubtract, 200, 10, 190},
        {kBlendDivide, 1, 0, 255},  // any source over a black destination
        {kBlendDivide, 0, 0, 0},
        {kBlendDivide, 100, 200, 127},  // source divided by destination
        {kBlendMultiply, 255, 255, 255},
        {kBlendMultiply, 254, 254, 253},
        {kBlendScreen, 255, 255, 255},
        {kBlendExclusion, 255, 255, 0},
        {kBlendOverlay, 0, 255, 253},  // the upper branch wraps 509 to 253
        {kBlendOverlay, 0, 129, 1},
        {kBlendOverlay, 77, 128, 77},
        {kBlendHardLight, 255, 0, 253},
        {kBlendHardLight, 128, 77, 77},
        {kBlendColourDodge, 255, 1, 255},
        {kBlendColourBurn, 0, 254, 0},
        {kBlendSoftLight, 255, 0, 15},
        {kBlendSoftLight, 0, 128, 64},
        {kBlendSoftLight, 0, 255, 191},
        {kBlendSoftLight, 255, 32, 65},  // the last d of the scaled branch
        {kBlendSoftLight, 255, 33, 64},  // the first d of the halved branch
        {kBlendVividLight, 0, 255, 0},
        {kBlendVividLight, 255, 0, 255},
        {kBlendLinearLight, 255, 255, 255},
        {kBlendLinearLight, 0, 255, 0},
        {kBlendPinLight, 100, 250, 200},
        {kBlendPinLight, 200, 10, 145},
        {19, 42, 7, 42},  // unknown modes draw as mode 0
        {-1, 42, 7, 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blend_value(c.mode, c.s, c.d), c.expected)
            << "mode " << c.mode << " s " << c.s << " d " << c.d;
}

TEST(BlendTables, SumTables) {
    // Index x runs over 0..510, every sum of two bytes. kSaturateTable clamps at 255, and
    // kPositivePartTable gives what lies above 255.
    for (int x = 0; x < 511; ++x) {
        EXPECT_EQ(kSaturateTable[static_cast<std::size_t>(x)], std::min(x, 255)) << x;
        EXPECT_EQ(kPositivePartTable[static_cast<std::size_t>(x)], std::max(x - 255, 0)) << x;
    }
    // Indexed by s - d + 255, the positive part is max(s - d, 0).
    EXPECT_EQ(kPositivePartTable[200 - 10 + 255], 190);
    EXPECT_EQ(kPositivePartTable[10 - 200 + 255], 0);
}

TEST(AlphaCopyTables, ReciprocalAndProductTruncate) {
    // reciprocal_of is checked for alpha 1..255 only, and alpha_product over signed x from -255 to
    // 256. ASSERT stops the test at the first wrong entry.
    for (int a = 1; a < 256; ++a)
        for (int k = 0; k < 256; ++k) ASSERT_EQ(reciprocal_of(a, k), 256 * k / a) << a << " " << k;
    for (int a = 0; a <= 256; ++a)
        for (int x = -255; x <= 256; ++x)
            ASSERT_EQ(alpha_product(a, x), static_cast<int>(std::trunc(a * x / 255.0))) << a << " " << x;
    EXPECT_EQ(reciprocal_of(1, 255), 65280);
    EXPECT_EQ(reciprocal_of(255, 255), 256);
    // alpha_product truncates towards zero: 128 * -1 / 255 is about -0.5 and becomes 0, where a
    // floor would give -1.
    EXPECT_EQ(alpha_product(128, -1), 0);  // towards zero, not minus infinity
    EXPECT_EQ(alpha_product(256, -255), -256);
    // 256 * 256 / 255 is 257.003, so the product can exceed 256.
    EXPECT_EQ(alpha_product(256, 256), 257);
}

TEST(MaskCurve, Weights) {
    struct Case {
        int opacity, level, softness, maskValue, weight;
    };
    // In the ramp with level 128 and softness 128, mask 126, 127 and 128 give weights 1, 65 and
    // 129. With opacity 200, mask 128 gives 100, matching 129 * 200 >> 8.
    const std::vector<Case> cases = {
        // Hard mask: full weight from 256 - level up, nothing below.
        {256, 128, 256, 127, 0},
        {256, 128, 256, 128, 256},
        {256, 256, 256, 0, 256},
        {256, 0, 256, 255, 0},
        {128, 256, 256, 0, 128},  // opacity scales every weight
        // Ramp.
        {256, 128, 128, 126, 1},  // drawn as nothing
        {256, 128, 128, 127, 65},
        {256, 128, 128, 128, 129},
        {256, 128, 128, 130, 256},
        {256, 128, 128, 255, 256},
        {256, 128, 128, 0, 0},  // far below zero
        {200, 128, 128, 128, 100},
        {256, 0, 128, 255, 0},
        // Softness 0: level + 1 whatever the mask, at most 256.
        {256, 100, 0, 0, 101},
        {256, 100, 0, 255, 101},
        {256, 256, 0, 17, 256},
        {256, 0, 0, 17, 1},
        // Opacity outside 0..256 is clamped.
        {1000, 256, 256, 3, 256},
        {-5, 256, 256, 3, 0},
    };
    for (const Case& c : cases) {
        const MaskCurve curve = build_mask_curve(c.opacity, c.level, c.softness);
        EXPECT_EQ(curve.weight[static_cast<std::size_t>(c.maskValue)], c.weight)
            << "opacity " << c.opacity << " level " << c.level << " softness " << c.softness << " mask "
            << c.maskValue;
    }
}

TEST(MaskCurve, UnrangedValuesStayWithinWeights) {
    // The extremes include INT_MIN and INT_MAX for both level and softness, so any overflow in the
    // curve arithmetic would show up as a weight outside 0..256.
    const std::vector<int> values = {INT_MIN, -70000, -257, -1, 255, 257, 70000, INT_MAX};
    for (int level : values)
        for (int softness : values) {
            const MaskCurve curve = build_mask_curve(256, level, softness);
            for (std::int32_t w : curve.weight) {
                EXPECT_GE(w, 0) << level << " " << softness;
                EXPECT_LE(w, 256) << level << " " << softness;
            }
        }
}

}  // namespace
}  // namespace qalen::graphics
