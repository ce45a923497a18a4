// The colour adjustments a layer is drawn with: colour balance, then saturation. Alpha is copied.
//
// Colour balance 0xRRGGBB moves each channel by its own component v (red for R, and so on): above 128
// towards 255 by (255 - c) * (v - 128) / 128, below 128 towards 0 by c * (128 - v) / 128, both rounded
// down; 128 leaves the channel.
//
// Saturation g (0..256) works on grey = (B + G + R) / 3: below 128 each channel moves towards grey by
// (128 - g) / 128 (0 gives pure grey); above 128 each channel moves away from grey by (g - 128) / 128, the
// factor lowered for the whole pixel as far as needed to keep every channel within 0..255.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qalen::graphics {

void apply_colour_balance(std::uint32_t* pixels, std::size_t count, std::int32_t balance);
void apply_saturation(std::uint32_t* pixels, std::size_t count, std::int32_t saturation);

// One pixel, for tests and single-pixel callers.
std::uint32_t colour_balanced(std::uint32_t pixel, std::int32_t balance);
std::uint32_t saturated(std::uint32_t pixel, std::int32_t saturation);

}  // namespace qalen::graphics
