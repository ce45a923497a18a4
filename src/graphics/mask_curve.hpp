// The weight curve of a masked draw: for each mask value (the blue byte of the mask pixel), how strongly the
// layer covers the destination there, 0..256 with the layer's opacity already applied. A weight of 1 or
// less leaves the pixel alone.
//
// Softness acts as a slope: 256 is a hard mask (a pixel is drawn fully where the mask value is at least
// 256 - level, not at all elsewhere), 0 a uniform weight of level + 1 whatever the mask, and values between
// a ramp over the mask values, of slope softness / 2, that rises with the level.
#pragma once

#include <array>
#include <cstdint>

namespace qalen::graphics {

struct MaskCurve {
    std::array<std::int32_t, 256> weight{};
};

// The curve for a layer's opacity (0..256), mask level (0..256) and softness (256 = hard). The composition
// builds it on its own thread before handing out a masked draw; the kernels only read it. Opacity outside
// 0..256 is clamped; any level and softness give a curve within 0..256 (weights that would be negative are
// stored as 0: both leave the pixel alone).
MaskCurve build_mask_curve(int opacity, int level, int softness);

}  // namespace qalen::graphics
