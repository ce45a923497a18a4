// F(s, d) of each blend mode as a type, so that the row kernels are compiled once per mode with the mode's
// arithmetic inlined. `ModeOf<n>` is the type of mode n.
#pragma once

#include <tuple>

#include "graphics/blend_tables.hpp"

namespace qalen::graphics::blend {

// Each table reference gives a distinct type whose f reads entry s * 256 + d; the index stays
// within the built tables only for s and d in 0..255.
template <const ModeTable& table>
struct TableLookup {
    static int f(int s, int d) { return table[static_cast<unsigned>(s * 256 + d)]; }
};

struct Normal {
    static constexpr int f(int s, int) { return s; }
};
struct Add {
    // Saturates at 255: s = 200, d = 100 gives 255.
    static constexpr int f(int s, int d) { return s + d > 255 ? 255 : s + d; }
};
struct Subtract {
    // Source minus destination, floored at 0: s = 50, d = 80 gives 0.
    static constexpr int f(int s, int d) { return s > d ? s - d : 0; }
};
struct Multiply {
    static constexpr int f(int s, int d) { return product_of(s, d); }
};
using Divide = TableLookup<kQuotientTable>;
struct Screen {
    static constexpr int f(int s, int d) { return s + d - product_of(s, d); }
};
struct Lighten {
    static constexpr int f(int s, int d) { return s > d ? s : d; }
};
struct Darken {
    static constexpr int f(int s, int d) { return s < d ? s : d; }
};
struct Difference {
    static constexpr int f(int s, int d) { return s > d ? s - d : d - s; }
};
struct Exclusion {
    static constexpr int f(int s, int d) { return s + d - 2 * product_of(s, d); }
};
using Overlay = TableLookup<kOverlayTable>;
using ColourDodge = TableLookup<kDodgeTable>;
using ColourBurn = TableLookup<kBurnTable>;
struct LinearBurn {
    // s + d - 255, floored at 0: s = 200, d = 100 gives 45.
    static constexpr int f(int s, int d) { return s + d > 255 ? s + d - 255 : 0; }
};
using HardLight = TableLookup<kHardLightTable>;
using SoftLight = TableLookup<kSoftLightTable>;
using VividLight = TableLookup<kVividLightTable>;
struct LinearLight {
    static constexpr int f(int s, int d) {
        // s = 128 leaves d unchanged; s = 200, d = 100 gives 244 before clamping.
        const int v = d + 2 * s - 256;
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    }
};
struct PinLight {
    static constexpr int f(int s, int d) {
        // Below 128 takes min(d, 2s), otherwise max(d, 2s - 255): s = 200, d = 100 gives 145.
        if (s < 128) return d < 2 * s ? d : 2 * s;
        return d > 2 * s - 255 ? d : 2 * s - 255;
    }
};

// The mode types in mode-number order.
using AllModes = std::tuple<Normal, Add, Subtract, Multiply, Divide, Screen, Lighten, Darken, Difference,
                            Exclusion, Overlay, ColourDodge, ColourBurn, LinearBurn, HardLight, SoftLight,
                            VividLight, LinearLight, PinLight>;
// The tuple order is the mode numbering, so this check fails the build if a mode type is added or
// dropped without kBlendModeCount changing.
static_assert(std::tuple_size_v<AllModes> == kBlendModeCount);
// Naming a mode outside 0..kBlendModeCount - 1 does not compile.
template <int mode>
using ModeOf = std::tuple_element_t<mode, AllModes>;

}  // namespace qalen::graphics::blend
