// The script's volume, pan and frequency scales and their meaning for a sound buffer.
//
// Scripts use 0..256 for volume (256 = full), 0..512 for pan (256 = centre) and 0..512 for frequency (256 =
// the file's own rate). A buffer takes attenuation in hundredths of a decibel (0 = full, -10000 = silence), a
// pan in the same unit (negative attenuates the right side, positive the left) and a playback rate in Hz.
#pragma once

#include <cstdint>

namespace qalen::sound {

inline constexpr int kSilentCentibels = -10000;

// 4000 * log10(volume / 256) truncated, clamped to -10000..0; volume 0 or below is silence.
int volumeToCentibels(int volume);

// Attenuation of the weaker side, signed so that 0 is full left and 512 full right; outside 0..512 the
// centre.
int panToCentibels(int pan);

// The playback rate for a frequency setting: half the file's rate at 0, one and a half at 512; a setting
// outside 0..512 plays at the file's rate.
std::uint32_t frequencyToRate(int frequency, std::uint32_t fileRate);

// Linear gains of the left and right output for a buffer's volume and pan (centibels). A total attenuation of
// -10000 or below is exactly 0, as the buffer treats it as silence.
struct StereoGain {
    float left = 1.0f;
    float right = 1.0f;
};
StereoGain centibelGains(int volumeCentibels, int panCentibels);

}  // namespace qalen::sound
