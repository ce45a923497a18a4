// Small Ogg Vorbis files for the tests, encoded with the demo's encoder (libvorbisenc).
#pragma once

#include <cmath>
#include <cstdint>

#include "base/byte_reader.hpp"
#include "demo_sounds/ogg_encoder.hpp"

namespace qalen::sound::test {

// `seconds` of a tone that changes pitch over time (so every part of the file differs), one logical stream
// with the given serial number.
inline Bytes encodeOgg(int channels, long rate, double seconds, int serial = 1) {
    demo_sounds::Sound tone;
    tone.channels = channels;
    tone.rate = static_cast<int>(rate);
    const long total = static_cast<long>(seconds * static_cast<double>(rate));
    tone.samples.reserve(static_cast<std::size_t>(total * channels));
    for (long i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(rate);
        for (int c = 0; c < channels; ++c)
            tone.samples.push_back(
                static_cast<float>(0.4 * std::sin(t * (300.0 + 200.0 * t + 50.0 * c) * 6.2832)));
    }
    return demo_sounds::encodeOggVorbis(tone, 0.1f, serial);
}

}  // namespace qalen::sound::test
