#include "demo_sounds/synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace demo_sounds {

namespace {

constexpr int kMusicRate = 44100;
constexpr double kEighth = 0.25;  // seconds: 120 beats a minute

double pitchOf(int midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

// Adds one note: a sine with a soft octave, a quick attack and an exponential decay, cut at `length`.
void addNote(Sound& sound, double start, double length, int midiNote, double gain, double pan, double decay) {
    const double hz = pitchOf(midiNote);
    const int first = static_cast<int>(start * sound.rate);
    const int count = static_cast<int>(length * sound.rate);
    const int total = static_cast<int>(sound.samples.size()) / sound.channels;
    for (int i = 0; i < count; ++i) {
        // The loop wraps notes that run past its end back to its start.
        const int frame = (first + i) % total;
        const double t = static_cast<double>(i) / sound.rate;
        const double attack = std::min(1.0, t / 0.005);
        const double release = std::min(1.0, (length - t) / 0.02);
        const double envelope = attack * release * std::exp(-t * decay);
        const double phase = 2.0 * std::numbers::pi * hz * t;
        const double v = gain * envelope * (std::sin(phase) + 0.3 * std::sin(2.0 * phase));
        if (sound.channels == 1) {
            sound.samples[static_cast<std::size_t>(frame)] += static_cast<float>(v);
        } else {
            sound.samples[static_cast<std::size_t>(frame) * 2] += static_cast<float>(v * (1.0 - pan));
            sound.samples[static_cast<std::size_t>(frame) * 2 + 1] += static_cast<float>(v * (1.0 + pan));
        }
    }
}

}  // namespace

Sound musicLoop() {
    Sound sound{2, kMusicRate, std::vector<float>(static_cast<std::size_t>(8 * kMusicRate) * 2, 0.0f)};
    // A minor pentatonic: one eighth note each, 0 a rest.
    static constexpr int kMelody[32] = {69, 72, 74, 76, 0, 74, 72, 69, 67, 69, 72, 0,  72, 74, 76, 79,
                                        81, 79, 76, 74, 0, 76, 74, 72, 74, 72, 69, 67, 69, 0,  0,  0};
    for (int i = 0; i < 32; ++i)
        if (kMelody[i]) addNote(sound, i * kEighth, kEighth * 1.5, kMelody[i], 0.16, -0.25, 3.0);
    // The bass holds one root for each two-second bar, struck on every beat.
    static constexpr int kBass[4] = {45, 41, 48, 43};
    for (int bar = 0; bar < 4; ++bar)
        for (int beat = 0; beat < 4; ++beat)
            addNote(sound, bar * 2.0 + beat * 0.5, 0.45, kBass[bar], 0.2, 0.2, 4.0);
    for (float& s : sound.samples) s = std::clamp(s, -1.0f, 1.0f);
    return sound;
}

Sound chime() {
    Sound sound{1, 22050, std::vector<float>(static_cast<std::size_t>(0.6 * 22050), 0.0f)};
    addNote(sound, 0.0, 0.6, 88, 0.3, 0.0, 6.0);
    addNote(sound, 0.0, 0.6, 95, 0.15, 0.0, 9.0);
    for (float& s : sound.samples) s = std::clamp(s, -1.0f, 1.0f);
    return sound;
}

}  // namespace demo_sounds
