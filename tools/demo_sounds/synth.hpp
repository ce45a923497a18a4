// The demo game's sounds, synthesised: a short tune that loops without a seam and a chime.
#pragma once

#include <cstdint>
#include <vector>

namespace demo_sounds {

// Interleaved float samples (-1..1).
struct Sound {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;
};

// 8 seconds of music in four bars (stereo, 44.1 kHz); the last sample leads back into the first.
Sound musicLoop();
// A bell-like chime of 0.6 s (mono, 22.05 kHz).
Sound chime();

}  // namespace demo_sounds
