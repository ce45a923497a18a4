/*
 * Tests the row blend kernels that a KernelSet hands out for each variant, mode and opacity.
 * Single pixels with hand-worked results run on every SIMD form the processor supports. Seeded
 * random rows on the scalar form are checked against reference_pixel, which restates the
 * per-channel formulas through blend_value and a MaskCurve's weight table. The tests also cover
 * which kernel opacity and mode select, the fill and copy row kernels, and parsing, naming and
 * fallback of SIMD forms.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "graphics/blend_tables.hpp"
#include "graphics/kernel_dispatch.hpp"

namespace qalen::graphics {
namespace {

// Keeps the three forms in a fixed order, dropping each one simd_form_supported rejects, so every
// test loop runs only kernels the processor can execute.
std::vector<SimdForm> supported_forms() {
    std::vector<SimdForm> forms;
    for (SimdForm form : {SimdForm::Scalar, SimdForm::Sse2, SimdForm::Avx2})
        if (simd_form_supported(form)) forms.push_back(form);
    return forms;
}

// Byte c of a packed pixel, with c = 0 the lowest byte and c = 3 the top byte, which the formulas
// treat as alpha; for example, channel(0x12345678, 3) is 0x12.
int channel(std::uint32_t pixel, int c) {
    return static_cast<int>((pixel >> (8 * c)) & 0xFF);
}

// One pixel drawn by the formulas as they are usually stated, channel by channel.
std::uint32_t reference_pixel(KernelVariant variant, int mode, int opacity, const MaskCurve& curve,
                              std::uint32_t src, std::uint32_t dst, std::uint32_t mask) {
    // Only the lowest mask byte sets the weight; the hard-mask test fills the upper mask bytes
    // with 0xFF to show they are ignored.
    const int sa = channel(src, 3);
    const int m = channel(mask, 0);
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const int s = channel(src, c), d = channel(dst, c);
        // f is computed for alpha too, but only the Opaque variant writes it to the alpha byte;
        // the other variants keep d there.
        const int f = blend_value(mode, s, d);
        int v = d;
        switch (variant) {
            // At opacity 256 or above, f replaces d on all four bytes. Below that, mode 0 steps
            // towards s, and a negative step shifts down: s = 0, d = 255, opacity 128 gives (-255
            // * 128) >> 8 = -128, so 127. Other modes round the distance to f upwards: multiply
            // with s = 0x80, d = 0xFF, opacity 255 gives f = 128 and (255 * 127 + 255) >> 8 = 127,
            // so 128.
            case KernelVariant::Opaque:
                if (opacity >= 256)
                    v = f;
                else if (mode == 0)
                    v = d + (((s - d) * opacity) >> 8);
                else
                    v = d - ((opacity * (d - f) + 255) >> 8);
                break;
            case KernelVariant::Alpha: {
                // The weight runs from sa + 1 (1 to 256) at full opacity, else it is opacity * (sa
                // + 1) >> 8. A transparent source at full opacity still has weight 1, so 255 moves
                // to 254; at opacity 255 the weight is 255 >> 8 = 0 and d stays.
                const int w = opacity >= 256 ? sa + 1 : (opacity * sa + opacity) >> 8;
                if (c < 3) v = d + (((f - d) * w) >> 8);
                break;
            }
            case KernelVariant::MaskedOpaque: {
                // The opacity is already folded into the curve by build_mask_curve, so the mask
                // byte alone picks the weight; a weight of 0 or 1 leaves the pixel unchanged.
                const int w = curve.weight[static_cast<std::size_t>(m)];
                if (c < 3 && w > 1) v = d + (((f - d) * w) >> 8);
                break;
            }
            case KernelVariant::MaskedAlpha: {
                const int w = curve.weight[static_cast<std::size_t>(m)];
                // Mode 0 multiplies by sa and the other modes by sa + 1, then shifts by 16. For w
                // = 256 and sa = 255, mode 0 gives 255 * 65280 >> 16 = 254, while other modes get
                // 65536 and land exactly on f.
                const int w2 = mode == 0 ? w * sa : w * (sa + 1);
                if (c < 3 && w > 1) v = d + (((f - d) * w2) >> 16);
                break;
            }
        }
        // Only the low 8 bits of v are kept, placed back at channel c's position.
        out |= static_cast<std::uint32_t>(v & 0xFF) << (8 * c);
    }
    return out;
}

// Runs the selected kernel on a one-pixel row, with arguments in the order destination, source,
// mask, count, params. The destination is updated in place and returned. params holds a pointer to
// curve, so curve must outlive the call.
std::uint32_t draw_one(const KernelSet& kernels, KernelVariant variant, int mode, int opacity,
                       const MaskCurve& curve, std::uint32_t src, std::uint32_t dst, std::uint32_t mask) {
    const BlendParams params{opacity, &curve};
    kernels.select_kernel(variant, mode, opacity)(&dst, &src, &mask, 1, params);
    return dst;
}

// The leading letter of each label names the variant: A Opaque, B Alpha, C MaskedOpaque, D
// MaskedAlpha.
struct PixelCase {
    const char* what;
    KernelVariant variant;
    int mode;
    int opacity;
    int level, softness;  // mask curve (with the opacity) for C and D
    std::uint32_t src, dst, mask, expected;
};

// Worked case for B subtract: bytes 0xC8 - 0x0A give 0xBE, and 0x0A - 0xC8 clamps to 0. The weight
// at sa = 255 is 256, so the colour is exactly f and d's alpha 0x11 is kept. For C weight 129, 255
// * 129 >> 8 = 128 gives 0x80.
TEST(BlendKernels, VariantArithmetic) {
    using V = KernelVariant;
    const std::vector<PixelCase> cases = {
        {"A full copies the source, alpha too", V::Opaque, 0, 256, 0, 0, 0x12345678, 0xFFFFFFFF, 0,
         0x12345678},
        {"A full add saturates every byte", V::Opaque, 1, 256, 0, 0, 0x80FF1020, 0x90023040, 0, 0xFFFF4060},
        {"A partial 0 leaves d", V::Opaque, 3, 0, 0, 0, 0x00000000, 0xFFFFFFFF, 0, 0xFFFFFFFF},
        {"A partial mode 0 halves, negative steps round down", V::Opaque, 0, 128, 0, 0, 0xFF00FF00,
         0x00FF00FF, 0, 0x7F7F7F7F},
        {"A partial multiply", V::Opaque, 3, 255, 0, 0, 0x80808080, 0xFFFFFFFF, 0, 0x80808080},
        {"B transparent source still moves d one step", V::Alpha, 0, 256, 0, 0, 0x00000000, 0x40FFFFFF, 0,
         0x40FEFEFE},
        {"B transparent grey source too", V::Alpha, 0, 256, 0, 0, 0x00808080, 0x40FFFFFF, 0, 0x40FEFEFE},
        {"B opaque source replaces colour, keeps d alpha", V::Alpha, 0, 256, 0, 0, 0xFF123456, 0x00ABCDEF, 0,
         0x00123456},
        {"B partial 255 over transparent leaves d", V::Alpha, 0, 255, 0, 0, 0x00000000, 0x40FFFFFF, 0,
         0x40FFFFFF},
        {"B partial 128 of an opaque source", V::Alpha, 0, 128, 0, 0, 0xFF000000, 0x00FFFFFF, 0, 0x007F7F7F},
        {"B subtract is source minus destination", V::Alpha, 2, 256, 0, 0, 0xFF0A0AC8, 0x11C8C80A, 0,
         0x110000BE},
        {"C full weight draws F, keeps d alpha", V::MaskedOpaque, 1, 256, 256, 256, 0xFF102030, 0x00010203,
         0x00, 0x00112233},
        {"C hard mask below the level leaves d", V::MaskedOpaque, 0, 256, 128, 256, 0xFF102030, 0x00010203,
         0xFFFFFF7F, 0x00010203},
        {"C hard mask at the level draws", V::MaskedOpaque, 0, 256, 128, 256, 0xFF102030, 0x00010203,
         0x00000080, 0x00102030},
        {"C weight 1 leaves d", V::MaskedOpaque, 0, 256, 0, 0, 0xFF102030, 0x00010203, 0, 0x00010203},
        {"C weight 129 (ramp)", V::MaskedOpaque, 0, 256, 128, 128, 0x00FFFFFF, 0x00000000, 0x00000080,
         0x00808080},
        {"D mode 0 never quite reaches an opaque source", V::MaskedAlpha, 0, 256, 256, 256, 0xFFFFFFFF,
         0x00000000, 0, 0x00FEFEFE},
        {"D other modes reach F", V::MaskedAlpha, 1, 256, 256, 256, 0xFF101010, 0x55202020, 0, 0x55303030},
        {"D half alpha, negative steps round down", V::MaskedAlpha, 0, 256, 256, 256, 0x80000000, 0x00FFFFFF,
         0, 0x007F7F7F},
        {"D weight 1 leaves d", V::MaskedAlpha, 1, 256, 0, 0, 0xFF101010, 0x55202020, 0, 0x55202020},
    };
    // Every case runs on every supported form, and the failure message names the form, so a
    // difference between SIMD and scalar paths shows which one broke.
    for (SimdForm form : supported_forms()) {
        const KernelSet kernels(form);
        for (const PixelCase& c : cases) {
            // The curve is built from each case's own opacity, level and softness, even for A and
            // B, whose reference formulas never read it.
            const MaskCurve curve = build_mask_curve(c.opacity, c.level, c.softness);
            EXPECT_EQ(draw_one(kernels, c.variant, c.mode, c.opacity, curve, c.src, c.dst, c.mask),
                      c.expected)
                << c.what << " (" << simd_form_name(form) << ")";
        }
    }
}

TEST(BlendKernels, SelectionByOpacityAndMode) {
    const KernelSet kernels(SimdForm::Scalar);
    const MaskCurve curve{};
    // A transparent black source over 0x40FFFFFF shows which kernel was picked: the full kernel
    // uses weight 1 and gives 0xFE bytes, the partial kernel uses weight 0 and leaves d.
    const auto alpha0 = [&](int mode, int opacity) {
        return draw_one(kernels, KernelVariant::Alpha, mode, opacity, curve, 0x00000000, 0x40FFFFFF, 0);
    };
    EXPECT_EQ(alpha0(0, 256), 0x40FEFEFEu);  // [full]: w = sa + 1
    EXPECT_EQ(alpha0(0, 255), 0x40FFFFFFu);  // [partial]: w = 0
    // Opacities above 256 select the full kernel and negative ones the partial kernel, as the next
    // line shows.
    EXPECT_EQ(alpha0(0, 1000), 0x40FEFEFEu);
    EXPECT_EQ(alpha0(0, -5), 0x40FFFFFFu);
    // Unknown modes draw as mode 0.
    EXPECT_EQ(kernels.select_kernel(KernelVariant::Opaque, 19, 256),
              kernels.select_kernel(KernelVariant::Opaque, 0, 256));
    // Equality of the returned kernels shows that a negative mode is mapped to mode 0 when a
    // masked variant is selected.
    EXPECT_EQ(kernels.select_kernel(KernelVariant::MaskedAlpha, -1, 0),
              kernels.select_kernel(KernelVariant::MaskedAlpha, 0, 0));
}

TEST(BlendKernels, HardMaskDrawsExactlyFromTheLevelUp) {
    const KernelSet kernels(SimdForm::Scalar);
    // Level 128 with softness 256 is a hard mask: weight 256 for mask values from 128 up and 0
    // below, so each pixel is either fully white or untouched.
    const MaskCurve curve = build_mask_curve(256, 128, 256);
    std::vector<std::uint32_t> src(256, 0xFFFFFFFF), dst(256, 0x00000000), mask(256);
    for (std::uint32_t i = 0; i < 256; ++i) mask[i] = 0xFFFFFF00 | i;  // only the blue byte counts
    const BlendParams params{256, &curve};
    kernels.select_kernel(KernelVariant::MaskedOpaque, 0, 256)(dst.data(), src.data(), mask.data(), 256,
                                                               params);
    // Drawn pixels keep the destination's zero alpha, hence 0x00FFFFFF rather than 0xFFFFFFFF.
    for (std::uint32_t i = 0; i < 256; ++i) EXPECT_EQ(dst[i], i >= 128 ? 0x00FFFFFFu : 0u) << i;
}

// Every kernel of every variant and mode against the per-pixel formulas, on seeded random rows.
TEST(BlendKernels, EveryKernelMatchesTheFormulas) {
    const KernelSet kernels(SimdForm::Scalar);
    // The fixed seed makes every row, level and softness the same on each run, so a reported
    // mismatch can be reproduced.
    std::mt19937 random(20240611);
    constexpr std::size_t kCount = 2000;
    std::vector<std::uint32_t> src(kCount), dst(kCount), mask(kCount);
    const KernelVariant variants[] = {KernelVariant::Opaque, KernelVariant::Alpha,
                                      KernelVariant::MaskedOpaque, KernelVariant::MaskedAlpha};
    // The list covers zero, the smallest step, an uneven value, half, the last partial opacity
    // (255) and full opacity (256).
    const int opacities[] = {0, 1, 77, 128, 255, 256};
    for (KernelVariant variant : variants)
        for (int mode = 0; mode < kBlendModeCount; ++mode)
            for (int opacity : opacities) {
                // Level and softness each take a random value from 0 to 256. They come from the
                // same generator as the pixel rows, so reordering these draws changes every later
                // row.
                const MaskCurve curve = build_mask_curve(opacity, static_cast<int>(random() % 257),
                                                         static_cast<int>(random() % 257));
                for (std::size_t i = 0; i < kCount; ++i) {
                    src[i] = random();
                    dst[i] = random();
                    mask[i] = random();
                }
                // The kernel works on a copy so that dst still holds the originals that
                // reference_pixel needs.
                std::vector<std::uint32_t> out = dst;
                const BlendParams params{opacity, &curve};
                kernels.select_kernel(variant, mode, opacity)(out.data(), src.data(), mask.data(), kCount,
                                                              params);
                int mismatches = 0;
                for (std::size_t i = 0; i < kCount; ++i) {
                    const std::uint32_t expected =
                        reference_pixel(variant, mode, opacity, curve, src[i], dst[i], mask[i]);
                    // Mismatches are counted for each combination, but only the first three are
                    // reported, to keep the output readable.
                    if (out[i] != expected && ++mismatches <= 3)
                        ADD_FAILURE()
                            << "variant " << static_cast<int>(variant) << " mode " << mode << " opacity "
                            << opacity << std::hex << " src " << src[i] << " dst " << dst[i] << " mask "
                            << mask[i] << ": " << out[i] << " instead of " << expected;
                }
            }
}

// The counts cover an empty row, a single pixel, just below, at and just above 8, and a longer row
// with a remainder.
TEST(BlendKernels, FillAndCopy) {
    for (SimdForm form : supported_forms()) {
        const KernelSet kernels(form);
        for (std::size_t count : {0u, 1u, 7u, 8u, 9u, 33u}) {
            // One guard pixel sits at each end, and the fill starts at offset 1, so writing one
            // pixel too early or too late shows up as a changed 0xAAAAAAAA.
            std::vector<std::uint32_t> row(count + 2, 0xAAAAAAAA);
            kernels.fill()(row.data() + 1, count, 0x01020304);
            for (std::size_t i = 0; i < row.size(); ++i)
                EXPECT_EQ(row[i], i == 0 || i == count + 1 ? 0xAAAAAAAAu : 0x01020304u) << count << " " << i;
            std::vector<std::uint32_t> src(count), copy(count + 1, 0xAAAAAAAA);
            // Each index gets its own value, so a misplaced or skipped element breaks the
            // comparison.
            for (std::size_t i = 0; i < count; ++i) src[i] = static_cast<std::uint32_t>(i * 0x9E3779B9u);
            kernels.copy()(copy.data(), src.data(), count);
            EXPECT_TRUE(std::equal(src.begin(), src.end(), copy.begin())) << count;
            // The pixel after the copied range must stay as the guard value.
            EXPECT_EQ(copy[count], 0xAAAAAAAAu);
        }
    }
}

TEST(KernelDispatch, FormSwitch) {
    EXPECT_EQ(parse_simd_form("scalar"), SimdForm::Scalar);
    EXPECT_EQ(parse_simd_form("sse2"), SimdForm::Sse2);
    EXPECT_EQ(parse_simd_form("avx2"), SimdForm::Avx2);
    // Parsing is case-sensitive and rejects the empty string.
    EXPECT_EQ(parse_simd_form("AVX2"), std::nullopt);
    EXPECT_EQ(parse_simd_form(""), std::nullopt);
    EXPECT_EQ(KernelSet(SimdForm::Scalar).form(), SimdForm::Scalar);
    // A KernelSet built without arguments takes the form that best_simd_form reports.
    EXPECT_EQ(KernelSet().form(), best_simd_form());
    // A forced form the processor lacks falls back to one it has.
    EXPECT_TRUE(simd_form_supported(KernelSet(SimdForm::Avx2).form()));
    // Every form's name parses back to that form.
    for (SimdForm form : {SimdForm::Scalar, SimdForm::Sse2, SimdForm::Avx2})
        EXPECT_EQ(parse_simd_form(simd_form_name(form)), form);
}

}  // namespace
}  // namespace qalen::graphics
