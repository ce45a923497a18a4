#include "graphics/mask_curve.hpp"

#include <algorithm>

namespace qalen::graphics {

MaskCurve build_mask_curve(int opacity, int level, int softness) {
    const std::int64_t o = std::clamp(opacity, 0, 256);
    const std::int64_t l = level;
    const std::int64_t s = softness;  // 64-bit: the ramp's products overflow 32 bits for unranged values
    MaskCurve curve;
    for (std::int64_t i = 0; i < 256; ++i) {
        std::int64_t w;
        if (s == 256) {
            w = i >= 256 - l ? 256 : 0;
        } else {
            const std::int64_t base = (s >> 1) * l - 128 * s + l;
            w = std::min<std::int64_t>(((i * s) >> 1) + base, 255) + 1;
        }
        // A weight below 0 draws nothing, like 0; clamping first keeps the product in range.
        w = std::max<std::int64_t>(w, 0);
        curve.weight[static_cast<std::size_t>(i)] = static_cast<std::int32_t>((w * o) >> 8);
    }
    return curve;
}

}  // namespace qalen::graphics
