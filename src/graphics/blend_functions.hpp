// F(s, d) of each blend mode as a type, so that the row kernels are compiled once per mode with the mode's
// arithmetic inlined. `ModeOf<n>::type` is the type of mode n.
#pragma once

#include <utility>

#include "graphics/blend_tables.hpp"

namespace qalen::graphics::blend {

template <const ModeTable& table>
struct TableLookup {
    static int f(int s, int d) { return table[static_cast<unsigned>(s * 256 + d)]; }
};

struct Normal {
    static constexpr int f(int s, int) { return s; }
};
struct Add {
    static constexpr int f(int s, int d) { return s + d > 255 ? 255 : s + d; }
};
struct Subtract {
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
    static constexpr int f(int s, int d) { return s + d > 255 ? s + d - 255 : 0; }
};
using HardLight = TableLookup<kHardLightTable>;
using SoftLight = TableLookup<kSoftLightTable>;
using VividLight = TableLookup<kVividLightTable>;
struct LinearLight {
    static constexpr int f(int s, int d) {
        const int v = d + 2 * s - 256;
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    }
};
struct PinLight {
    static constexpr int f(int s, int d) {
        if (s < 128) return d < 2 * s ? d : 2 * s;
        return d > 2 * s - 255 ? d : 2 * s - 255;
    }
};

template <int mode>
struct ModeOf;
template <>
struct ModeOf<0> {
    using type = Normal;
};
template <>
struct ModeOf<1> {
    using type = Add;
};
template <>
struct ModeOf<2> {
    using type = Subtract;
};
template <>
struct ModeOf<3> {
    using type = Multiply;
};
template <>
struct ModeOf<4> {
    using type = Divide;
};
template <>
struct ModeOf<5> {
    using type = Screen;
};
template <>
struct ModeOf<6> {
    using type = Lighten;
};
template <>
struct ModeOf<7> {
    using type = Darken;
};
template <>
struct ModeOf<8> {
    using type = Difference;
};
template <>
struct ModeOf<9> {
    using type = Exclusion;
};
template <>
struct ModeOf<10> {
    using type = Overlay;
};
template <>
struct ModeOf<11> {
    using type = ColourDodge;
};
template <>
struct ModeOf<12> {
    using type = ColourBurn;
};
template <>
struct ModeOf<13> {
    using type = LinearBurn;
};
template <>
struct ModeOf<14> {
    using type = HardLight;
};
template <>
struct ModeOf<15> {
    using type = SoftLight;
};
template <>
struct ModeOf<16> {
    using type = VividLight;
};
template <>
struct ModeOf<17> {
    using type = LinearLight;
};
template <>
struct ModeOf<18> {
    using type = PinLight;
};

}  // namespace qalen::graphics::blend
