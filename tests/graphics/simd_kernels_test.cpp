// Every SIMD form against the scalar form: the same bytes for every input the form handles.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/kernel_dispatch.hpp"

namespace qalen::graphics {
namespace {

constexpr int kSimdModes = 4;  // modes 0-3 have SIMD forms

std::vector<SimdForm> simd_forms() {
    std::vector<SimdForm> forms;
    for (SimdForm form : {SimdForm::Sse2, SimdForm::Avx2})
        if (simd_form_supported(form)) forms.push_back(form);
    return forms;
}

std::uint32_t pack_bytes(int b, int g, int r, int a) {
    return static_cast<std::uint32_t>(b | (g << 8) | (r << 16) | (a << 24));
}

struct Rows {
    std::vector<std::uint32_t> src, dst;
};

// Runs one kernel slot of the scalar form and of `form` on copies of `rows`; the first difference, if any.
::testing::AssertionResult same_as_scalar(const KernelSet& simd, KernelVariant variant, int mode, int opacity,
                                          const Rows& rows) {
    static const KernelSet scalar(SimdForm::Scalar);
    std::vector<std::uint32_t> expected = rows.dst, actual = rows.dst;
    const BlendParams params{opacity, nullptr};
    scalar.select_kernel(variant, mode, opacity)(expected.data(), rows.src.data(), nullptr, expected.size(),
                                                 params);
    simd.select_kernel(variant, mode, opacity)(actual.data(), rows.src.data(), nullptr, actual.size(),
                                               params);
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != actual[i])
            return ::testing::AssertionFailure()
                   << simd_form_name(simd.form()) << " variant " << static_cast<int>(variant) << " mode "
                   << mode << " opacity " << opacity << std::hex << " src " << rows.src[i] << " dst "
                   << rows.dst[i] << ": " << actual[i] << " instead of " << expected[i];
    return ::testing::AssertionSuccess();
}

// Every (s, d) channel pair once, four pairs to a pixel.
Rows all_channel_pairs() {
    Rows rows;
    for (int pair = 0; pair < 65536; pair += 4) {
        int s[4], d[4];
        for (int c = 0; c < 4; ++c) {
            s[c] = (pair + c) >> 8;
            d[c] = (pair + c) & 0xFF;
        }
        rows.src.push_back(pack_bytes(s[0], s[1], s[2], s[3]));
        rows.dst.push_back(pack_bytes(d[0], d[1], d[2], d[3]));
    }
    return rows;
}

// Every (s, d) colour pair under one source alpha, three pairs to a pixel; the destination's alpha varies.
Rows all_colour_pairs_under(int alpha) {
    Rows rows;
    for (int pair = 0; pair < 65536; pair += 3) {
        int s[3], d[3];
        for (int c = 0; c < 3; ++c) {
            const int p = (pair + c) & 0xFFFF;
            s[c] = p >> 8;
            d[c] = p & 0xFF;
        }
        rows.src.push_back(pack_bytes(s[0], s[1], s[2], alpha));
        rows.dst.push_back(pack_bytes(d[0], d[1], d[2], (pair / 3) & 0xFF));
    }
    return rows;
}

// 4096 (s, d) channel pairs, four to a pixel, starting at `first` and striding through all pairs.
Rows spread_channel_pairs(std::uint32_t first) {
    Rows rows;
    std::uint32_t pair = first & 0xFFFF;
    for (int i = 0; i < 1024; ++i) {
        int s[4], d[4];
        for (int c = 0; c < 4; ++c, pair = (pair + 40503) & 0xFFFF) {
            s[c] = static_cast<int>(pair >> 8);
            d[c] = static_cast<int>(pair & 0xFF);
        }
        rows.src.push_back(pack_bytes(s[0], s[1], s[2], s[3]));
        rows.dst.push_back(pack_bytes(d[0], d[1], d[2], d[3]));
    }
    return rows;
}

// A depends on (s, d, opacity): every pair at the opacities at the ends and the middle of the range, and a
// different spread of pairs at every opacity.
TEST(SimdKernels, OpaqueSourceDenseSample) {
    const Rows everyPair = all_channel_pairs();
    for (SimdForm form : simd_forms()) {
        const KernelSet kernels(form);
        for (int mode = 0; mode < kSimdModes; ++mode) {
            for (int opacity : {0, 1, 127, 128, 129, 254, 255, 256})
                ASSERT_TRUE(same_as_scalar(kernels, KernelVariant::Opaque, mode, opacity, everyPair));
            for (int opacity = 0; opacity <= 256; ++opacity)
                ASSERT_TRUE(same_as_scalar(kernels, KernelVariant::Opaque, mode, opacity,
                                           spread_channel_pairs(static_cast<std::uint32_t>(opacity) * 4099)));
        }
    }
}

// Every source alpha with `perAlpha` pixels whose (s, d) colour pairs move on through all pairs from one
// alpha to the next; the destination's alpha varies.
Rows dense_alpha_sample(int perAlpha) {
    Rows rows;
    std::uint32_t pair = 0;
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int i = 0; i < perAlpha; ++i) {
            int s[3], d[3];
            for (int c = 0; c < 3; ++c, pair = (pair + 40503) & 0xFFFF) {
                s[c] = static_cast<int>(pair >> 8);
                d[c] = static_cast<int>(pair & 0xFF);
            }
            rows.src.push_back(pack_bytes(s[0], s[1], s[2], alpha));
            rows.dst.push_back(pack_bytes(d[0], d[1], d[2], (i * 31) & 0xFF));
        }
    return rows;
}

// B depends on (s, d, source alpha) and, when partial, the opacity: a dense sample of every alpha (and every
// opacity), and every (s, d) pair under the alphas and opacities at the ends and the middle of their ranges.
TEST(SimdKernels, AlphaSourceDenseSample) {
    const Rows fullSample = dense_alpha_sample(64);
    const Rows partialSample = dense_alpha_sample(8);
    std::vector<Rows> everyPair;
    for (int alpha : {0, 1, 127, 128, 254, 255}) everyPair.push_back(all_colour_pairs_under(alpha));
    for (SimdForm form : simd_forms()) {
        const KernelSet kernels(form);
        for (int mode = 0; mode < kSimdModes; ++mode) {
            ASSERT_TRUE(same_as_scalar(kernels, KernelVariant::Alpha, mode, 256, fullSample));
            for (int opacity = 0; opacity < 256; ++opacity)
                ASSERT_TRUE(same_as_scalar(kernels, KernelVariant::Alpha, mode, opacity, partialSample));
            for (int opacity : {1, 128, 255, 256})
                for (const Rows& rows : everyPair)
                    ASSERT_TRUE(same_as_scalar(kernels, KernelVariant::Alpha, mode, opacity, rows));
        }
    }
}

// Short runs at every start within a vector: the whole buffer, guard pixels included, must match.
TEST(SimdKernels, RunLengthsAndUnalignedStarts) {
    constexpr std::size_t kGuard = 9;
    const KernelVariant variants[] = {KernelVariant::Opaque, KernelVariant::Alpha};
    const KernelSet scalar(SimdForm::Scalar);
    for (SimdForm form : simd_forms()) {
        const KernelSet kernels(form);
        for (std::size_t length = 1; length <= 67; ++length)
            for (std::size_t start = 0; start < 8; ++start) {
                const std::size_t size = start + length + kGuard;
                std::vector<std::uint32_t> src(size), dst(size);
                for (std::size_t i = 0; i < size; ++i) {
                    src[i] = static_cast<std::uint32_t>((i + length) * 0x9E3779B9u);
                    dst[i] = static_cast<std::uint32_t>((i * 7 + start) * 0x85EBCA6Bu);
                }
                const std::string where = std::string(simd_form_name(form)) + " length " +
                                          std::to_string(length) + " start " + std::to_string(start);
                for (KernelVariant variant : variants)
                    for (int mode = 0; mode < kSimdModes; ++mode)
                        for (int opacity : {100, 256}) {
                            std::vector<std::uint32_t> expected = dst, actual = dst;
                            const BlendParams params{opacity, nullptr};
                            scalar.select_kernel(variant, mode, opacity)(
                                expected.data() + start, src.data() + start, nullptr, length, params);
                            kernels.select_kernel(variant, mode, opacity)(
                                actual.data() + start, src.data() + start, nullptr, length, params);
                            ASSERT_EQ(actual, expected) << where << " variant " << static_cast<int>(variant)
                                                        << " mode " << mode << " opacity " << opacity;
                        }
                std::vector<std::uint32_t> expected = dst, actual = dst;
                scalar.copy()(expected.data() + start, src.data() + start, length);
                kernels.copy()(actual.data() + start, src.data() + start, length);
                ASSERT_EQ(actual, expected) << where << " copy";
                scalar.fill()(expected.data() + start, length, 0xC0FFEE42);
                kernels.fill()(actual.data() + start, length, 0xC0FFEE42);
                ASSERT_EQ(actual, expected) << where << " fill";
            }
    }
}

}  // namespace
}  // namespace qalen::graphics
