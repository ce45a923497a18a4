// The SIMD row kernels, written once over a vector-operations type `Ops`. Included only by the files of the
// SIMD forms, each of which declares its `Ops` in an unnamed namespace: every instance is then private to
// its file and compiled for that file's instruction set, and no function here is shared between forms.
//
// Blending works on 16-bit lanes, one per channel: (d * (256 - w) + F * w) >> 8 never exceeds 255 * 256,
// so it is exact in unsigned 16-bit arithmetic and equals the scalar "d moves towards F by w / 256". Pixels
// left over after the last whole vector go to the scalar kernel, so every form gives the same bytes.
//
// Ops provides: V, kPixels, load, store, splat32, words (16-bit broadcast), zero, unpack_low / unpack_high
// (bytes to words), pack (words to bytes, saturating), adds_u8, subs_u8, add8, add16, sub16, mullo16, shr8
// (logical), min16, subs_u16, max_u8, equal8 (bytes), and_bits, or_bits, and_not (~a & b), all_equal32
// (every 32-bit lane equal), alpha_words (each pixel's alpha word in all four of its lanes) and colour_lanes
// (all ones in B, G and R lanes, zero in alpha lanes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/kernel_table.hpp"

namespace qalen::graphics::simd {

// floor(x / 255) for x in 0..65025.
template <class Ops>
typename Ops::V div255(typename Ops::V x) {
    return Ops::shr8(Ops::add16(Ops::add16(x, Ops::words(1)), Ops::shr8(x)));
}

// F on 16-bit lanes.
template <class Ops, int mode>
typename Ops::V mode_words(typename Ops::V s, typename Ops::V d) {
    if constexpr (mode == kBlendNormal) return s;
    if constexpr (mode == kBlendAdd) return Ops::min16(Ops::add16(s, d), Ops::words(255));
    if constexpr (mode == kBlendSubtract) return Ops::subs_u16(s, d);
    if constexpr (mode == kBlendMultiply) return div255<Ops>(Ops::mullo16(s, d));
}

// F on byte lanes.
template <class Ops, int mode>
typename Ops::V mode_bytes(typename Ops::V s, typename Ops::V d) {
    if constexpr (mode == kBlendNormal) return s;
    if constexpr (mode == kBlendAdd) return Ops::adds_u8(s, d);
    if constexpr (mode == kBlendSubtract) return Ops::subs_u8(s, d);
    if constexpr (mode == kBlendMultiply) {
        const typename Ops::V zero = Ops::zero();
        return Ops::pack(mode_words<Ops, mode>(Ops::unpack_low(s, zero), Ops::unpack_low(d, zero)),
                         mode_words<Ops, mode>(Ops::unpack_high(s, zero), Ops::unpack_high(d, zero)));
    }
}

// (d * (256 - w) + f * w) >> 8 on 16-bit lanes, w in 0..256.
template <class Ops>
typename Ops::V mix(typename Ops::V d, typename Ops::V f, typename Ops::V w) {
    const typename Ops::V keep = Ops::sub16(Ops::words(256), w);
    return Ops::shr8(Ops::add16(Ops::mullo16(d, keep), Ops::mullo16(f, w)));
}

// A template, like everything here, so that each SIMD file compiles its own copy.
template <class Ops>
int partial_opacity(const BlendParams& params) {
    return params.opacity < 0 ? 0 : (params.opacity > 255 ? 255 : params.opacity);
}

template <class Ops>
void fill(std::uint32_t* dst, std::size_t count, std::uint32_t pixel) {
    const typename Ops::V v = Ops::splat32(pixel);
    std::size_t i = 0;
    for (; i + Ops::kPixels <= count; i += Ops::kPixels) Ops::store(dst + i, v);
    for (; i < count; ++i) dst[i] = pixel;
}

template <class Ops>
void copy(std::uint32_t* dst, const std::uint32_t* src, std::size_t count) {
    constexpr std::size_t n = Ops::kPixels;
    std::size_t i = 0;
    for (; i + 2 * n <= count; i += 2 * n) {
        const typename Ops::V a = Ops::load(src + i);
        const typename Ops::V b = Ops::load(src + i + n);
        Ops::store(dst + i, a);
        Ops::store(dst + i + n, b);
    }
    for (; i + n <= count; i += n) Ops::store(dst + i, Ops::load(src + i));
    for (; i < count; ++i) dst[i] = src[i];
}

template <class Ops, int mode>
void opaque_full(std::uint32_t* dst, const std::uint32_t* src, const std::uint32_t* mask, std::size_t count,
                 const BlendParams& params) {
    if constexpr (mode == kBlendNormal) {
        copy<Ops>(dst, src, count);
    } else {
        std::size_t i = 0;
        for (; i + Ops::kPixels <= count; i += Ops::kPixels)
            Ops::store(dst + i, mode_bytes<Ops, mode>(Ops::load(src + i), Ops::load(dst + i)));
        if (i < count) kScalarKernels.opaque[mode][1](dst + i, src + i, mask, count - i, params);
    }
}

template <class Ops, int mode>
void opaque_partial(std::uint32_t* dst, const std::uint32_t* src, const std::uint32_t* mask,
                    std::size_t count, const BlendParams& params) {
    using V = typename Ops::V;
    const V zero = Ops::zero();
    const V w = Ops::words(partial_opacity<Ops>(params));
    std::size_t i = 0;
    for (; i + Ops::kPixels <= count; i += Ops::kPixels) {
        const V s = Ops::load(src + i);
        const V d = Ops::load(dst + i);
        const V sl = Ops::unpack_low(s, zero), dl = Ops::unpack_low(d, zero);
        const V sh = Ops::unpack_high(s, zero), dh = Ops::unpack_high(d, zero);
        Ops::store(dst + i, Ops::pack(mix<Ops>(dl, mode_words<Ops, mode>(sl, dl), w),
                                      mix<Ops>(dh, mode_words<Ops, mode>(sh, dh), w)));
    }
    if (i < count) kScalarKernels.opaque[mode][0](dst + i, src + i, mask, count - i, params);
}

// The weight words of variant B for pixels unpacked to words: sa + 1 at full opacity, (a * (sa + 1)) >> 8
// otherwise, and 0 in the alpha lanes so that the destination's alpha stays.
template <class Ops, bool full>
typename Ops::V alpha_weights(typename Ops::V source_words, typename Ops::V opacity) {
    const typename Ops::V sa1 = Ops::add16(Ops::alpha_words(source_words), Ops::words(1));
    if constexpr (full)
        return Ops::and_bits(sa1, Ops::colour_lanes());
    else
        return Ops::and_bits(Ops::shr8(Ops::mullo16(opacity, sa1)), Ops::colour_lanes());
}

// Mode 0 [full] over runs of one source alpha: an opaque source (w = 256) replaces the colour bytes; a
// transparent one (w = 1) lowers each colour byte by one where the source's is smaller, as
// d + ((s - d) >> 8) does. Both give the bytes of the general path, with less work.
template <class Ops>
bool normal_full_shortcut(std::uint32_t* dst, typename Ops::V s, typename Ops::V d) {
    using V = typename Ops::V;
    const V alphaBytes = Ops::splat32(0xFF000000u);
    const V sourceAlpha = Ops::and_bits(s, alphaBytes);
    if (Ops::all_equal32(sourceAlpha, alphaBytes)) {
        Ops::store(dst, Ops::or_bits(Ops::and_not(alphaBytes, s), Ops::and_bits(d, alphaBytes)));
        return true;
    }
    if (Ops::all_equal32(sourceAlpha, Ops::zero())) {
        const V sourceNotSmaller = Ops::equal8(Ops::max_u8(s, d), s);
        const V minusOne = Ops::and_not(sourceNotSmaller, Ops::splat32(0x00FFFFFFu));
        Ops::store(dst, Ops::add8(d, minusOne));
        return true;
    }
    return false;
}

template <class Ops, int mode, bool full>
void alpha_source(std::uint32_t* dst, const std::uint32_t* src, const std::uint32_t* mask, std::size_t count,
                  const BlendParams& params) {
    using V = typename Ops::V;
    const V zero = Ops::zero();
    const V a = Ops::words(partial_opacity<Ops>(params));
    const V alphaBytes = Ops::splat32(0xFF000000u);
    std::size_t i = 0;
    for (; i + Ops::kPixels <= count; i += Ops::kPixels) {
        const V s = Ops::load(src + i);
        if constexpr (!full) {
            // Below full opacity a transparent source pixel has weight 0 in every mode.
            if (Ops::all_equal32(Ops::and_bits(s, alphaBytes), zero)) continue;
        }
        const V d = Ops::load(dst + i);
        if constexpr (full && mode == kBlendNormal) {
            if (normal_full_shortcut<Ops>(dst + i, s, d)) continue;
        }
        const V sl = Ops::unpack_low(s, zero), dl = Ops::unpack_low(d, zero);
        const V sh = Ops::unpack_high(s, zero), dh = Ops::unpack_high(d, zero);
        const V wl = alpha_weights<Ops, full>(sl, a), wh = alpha_weights<Ops, full>(sh, a);
        Ops::store(dst + i, Ops::pack(mix<Ops>(dl, mode_words<Ops, mode>(sl, dl), wl),
                                      mix<Ops>(dh, mode_words<Ops, mode>(sh, dh), wh)));
    }
    if (i < count) kScalarKernels.alpha[mode][full ? 1 : 0](dst + i, src + i, mask, count - i, params);
}

template <class Ops, int mode>
void install_mode(KernelTable& table) {
    table.opaque[mode][0] = &opaque_partial<Ops, mode>;
    table.opaque[mode][1] = &opaque_full<Ops, mode>;
    table.alpha[mode][0] = &alpha_source<Ops, mode, false>;
    table.alpha[mode][1] = &alpha_source<Ops, mode, true>;
}

template <class Ops>
void install(KernelTable& table) {
    install_mode<Ops, kBlendNormal>(table);
    install_mode<Ops, kBlendAdd>(table);
    install_mode<Ops, kBlendSubtract>(table);
    install_mode<Ops, kBlendMultiply>(table);
    table.fill = &fill<Ops>;
    table.copy = &copy<Ops>;
}

}  // namespace qalen::graphics::simd
