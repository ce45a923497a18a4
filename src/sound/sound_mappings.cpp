/*
 * Converts the script's volume, pan and frequency settings into a buffer's centibel attenuation,
 * centibel pan and playback rate, and centibels into linear stereo gains. Volume and pan share one
 * logarithmic curve.
 */
#include "sound/sound_mappings.hpp"

#include <algorithm>
#include <cmath>

namespace qalen::sound {

namespace {

// 4000 * log10(level / 256) for a level of 1..256 and above, truncated toward zero and clamped to -10000..0.
int attenuationOf(int level) {
    // Zero or less never reaches log10, which would be minus infinity at 0.
    if (level <= 0) return kSilentCentibels;
    // Level 128 gives 4000 * log10(0.5) = -1204.1, so -1204; level 1 gives -9632.96, truncated to
    // -9632; levels above 256 are positive and clamp to 0.
    const double centibels = 4000.0 * std::log10(static_cast<double>(level) / 256.0);
    return std::clamp(static_cast<int>(centibels), kSilentCentibels, 0);
}

float gainOf(int centibels) {
    if (centibels <= kSilentCentibels) return 0.0f;
    // An amplitude factor of 10^(cb/2000); for example -600 centibels gives about 0.501.
    return static_cast<float>(std::pow(10.0, static_cast<double>(centibels) / 2000.0));
}

}  // namespace

int volumeToCentibels(int volume) {
    return attenuationOf(volume);
}

int panToCentibels(int pan) {
    if (pan < 0 || pan > 512) return 0;
    // The curve is mirrored around the centre: pan 128 and pan 384 both use level 128 (-1204), and
    // pan 384 is negated to +1204, attenuating the left side.
    const int attenuation = attenuationOf(pan <= 256 ? pan : 512 - pan);
    return pan <= 256 ? attenuation : -attenuation;
}

std::uint32_t frequencyToRate(int frequency, std::uint32_t fileRate) {
    if (frequency < 0 || frequency > 512) frequency = 256;
    const std::int64_t rate = fileRate;
    // For 44100 Hz, frequency 512 gives 44100 + 256 * 22050 / 256 = 66150, and frequency 0 gives
    // 22050; rate / 2 is truncated for odd rates.
    return static_cast<std::uint32_t>(rate + (frequency - 256) * (rate / 2) / 256);
}

StereoGain centibelGains(int volumeCentibels, int panCentibels) {
    // A positive pan is taken off the left gain only, and a negative pan off the right gain only:
    // volume -500 with pan +1204 gives left -1704 and right -500.
    return {gainOf(volumeCentibels - std::max(0, panCentibels)),
            gainOf(volumeCentibels - std::max(0, -panCentibels))};
}

}  // namespace qalen::sound
