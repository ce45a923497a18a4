// Row kernels: each combines a run of source pixels with the same number of destination pixels under one
// blend mode. The composition calls one kernel per row of a layer's visible rectangle.
//
// Pixels are 32-bit BGRA (bytes B, G, R, A in memory; 0xAARRGGBB as a little-endian uint32_t) with straight
// alpha. s and d are channels of the source and destination pixel, F = F(s, d) the blend mode's value
// (blend_tables.hpp), w a weight. "Move d towards F by w / 2^k" means d + (((F - d) * w) >> k), the shift
// rounding towards minus infinity; it equals (d * (2^k - w) + F * w) >> k.
//
// The four variants, by what the layer is:
//   A, opaque source (the layer has no alpha): all four bytes of each pixel, alpha included, are blended.
//      [full] (opacity 256): d = F; mode 0 copies the source. [partial] (opacity a, 0..255): d moves towards
//      F by a / 256.
//   B, source with alpha: only B, G and R change; the destination's alpha stays. With source alpha sa,
//      [full]: w = sa + 1; [partial]: w = (a * sa + a) >> 8; d moves towards F by w / 256. So a fully
//      transparent source pixel at full opacity still moves d by at most one step.
//   C, opaque source with a mask: w = curve[mask blue]; where w <= 1 nothing changes; otherwise B, G and R
//      move towards F by w / 256. The layer's opacity is in the curve.
//   D, source with alpha and a mask: w = curve[mask blue]; where w <= 1 nothing changes; otherwise with
//      w' = w * sa for mode 0 and w * (sa + 1) for the other modes, B, G and R move towards F by w' / 65536.
//
// The mask row has the same length as the source row and lies at the same coordinates of the mask layer.
// Source, mask and destination runs must not overlap. Any 4-byte-aligned address is fine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/mask_curve.hpp"

namespace qalen::graphics {

enum class KernelVariant {
    Opaque,        // A
    Alpha,         // B
    MaskedOpaque,  // C
    MaskedAlpha,   // D
};

// What a kernel needs besides the pixels: A and B read the opacity (the [partial] kernels clamp it to
// 0..255; the [full] ones ignore it), C and D read the mask curve.
struct BlendParams {
    int opacity = 256;
    const MaskCurve* curve = nullptr;
};

// One call draws `count` pixels. `mask` is read by C and D only and may be null for A and B.
using RowKernel = void (*)(std::uint32_t* dst, const std::uint32_t* src, const std::uint32_t* mask,
                           std::size_t count, const BlendParams& params);
// Sets `count` pixels to `pixel`.
using FillRow = void (*)(std::uint32_t* dst, std::size_t count, std::uint32_t pixel);
// Copies `count` pixels.
using CopyRow = void (*)(std::uint32_t* dst, const std::uint32_t* src, std::size_t count);

}  // namespace qalen::graphics
