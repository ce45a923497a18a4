// The blend modes and the lookup tables behind them.
//
// A blend mode combines one 8-bit source channel s with the destination channel d under it into F(s, d).
// Modes 2 (source minus destination) and 4 (source divided by destination) are the reverse of the usual
// definitions; games are drawn with them as they are. Every division truncates.
//
// Modes whose value is a few integer operations (0-3, 5-9, 13, 17, 18) compute it in the kernels; the seven
// with divisions or piecewise curves (4, 10, 11, 12, 14, 15, 16) look it up in a 64 KiB table indexed
// [s * 256 + d]. All tables are built by the compiler and are read-only: they need no start-up step and are
// shared by every engine in the process.
#pragma once

#include <array>
#include <cstdint>

namespace qalen::graphics {

enum BlendMode : int {
    kBlendNormal = 0,
    kBlendAdd = 1,
    kBlendSubtract = 2,
    kBlendMultiply = 3,
    kBlendDivide = 4,
    kBlendScreen = 5,
    kBlendLighten = 6,
    kBlendDarken = 7,
    kBlendDifference = 8,
    kBlendExclusion = 9,
    kBlendOverlay = 10,
    kBlendColourDodge = 11,
    kBlendColourBurn = 12,
    kBlendLinearBurn = 13,
    kBlendHardLight = 14,
    kBlendSoftLight = 15,
    kBlendVividLight = 16,
    kBlendLinearLight = 17,
    kBlendPinLight = 18,
};
inline constexpr int kBlendModeCount = 19;

// One byte per (s, d) pair, at [s * 256 + d].
using ModeTable = std::array<std::uint8_t, 256 * 256>;

// d = 0: 255 if s > 0, else 0; otherwise min(255, 255 * s / d).
extern const ModeTable kQuotientTable;
// d < 128: 2sd / 255; d = 128: s; d > 128: (2d - 1 + s(512 - 2d) / 255) mod 256.
extern const ModeTable kOverlayTable;
// min(255, 256d / (256 - s)).
extern const ModeTable kDodgeTable;
// max(0, 255 - 256(255 - d) / (s + 1)).
extern const ModeTable kBurnTable;
// The overlay curve with s and d exchanged.
extern const ModeTable kHardLightTable;
// d + ((s - 128) k >> 15), with k = trunc(16384 - sqrt(256 - d)) for s < 128; for s >= 128 and d <= 32
// k = trunc(16384 - sqrt(256 - d)(768 - 8d)), shift 15; for s >= 128 and d > 32 the first k with shift 16;
// clamped to 0..255. This curve hardly depends on d; it is what games were drawn with.
extern const ModeTable kSoftLightTable;
// s < 128: 0 for s = 0, else max(0, 255 - 255(255 - d) / 2s); s >= 128: 255 for s = 255, else
// min(255, 255d / (510 - 2s)).
extern const ModeTable kVividLightTable;

// min(x, 255) and max(x - 255, 0) for x in 0..510.
extern const std::array<std::uint8_t, 511> kSaturateTable;
extern const std::array<std::uint8_t, 511> kPositivePartTable;

// F(s, d) of `mode`; a number outside 0..18 counts as mode 0. For callers outside the row kernels (image
// operations, tests); the kernels inline the same functions.
int blend_value(int mode, int s, int d);

// floor(s * d / 255) for s, d in 0..255 without a division: exact for every product up to 65025.
constexpr int product_of(int s, int d) {
    const int x = s * d;
    return (x + 1 + (x >> 8)) >> 8;
}

}  // namespace qalen::graphics
