// Mixer speed: 32 looping buffers of mixed formats (8/16-bit, mono/stereo, 8 to 48 kHz) with volume, pan and
// frequency changed live, mixed for 60 s of 48 kHz output. The "x_realtime" counter is seconds of output per
// second of one core. Side by side, SDL_MixAudioFormat summing 32 streams that are already 48 kHz float
// stereo: the floor of any mixer that has to add the streams at all.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "sound/mixer.hpp"
#include "sound/sound_mappings.hpp"

namespace {

using namespace qalen;
using namespace qalen::sound;

constexpr int kBuffers = 32;
constexpr std::size_t kBlockFrames = 1024;
constexpr double kSeconds = 60.0;
constexpr std::size_t kTotalFrames = static_cast<std::size_t>(kSeconds * kOutputRate);

PcmFormat formatOf(int i) {
    static constexpr std::uint32_t kRates[] = {8000, 11025, 22050, 32000, 44100, 48000};
    return {static_cast<std::uint16_t>(1 + i % 2), kRates[i % 6],
            static_cast<std::uint16_t>(i % 3 == 0 ? 8 : 16)};
}

// One second of a tone in the buffer's own format.
Bytes toneOf(const PcmFormat& f, int i) {
    ByteWriter w;
    for (std::uint32_t n = 0; n < f.samplesPerSecond; ++n) {
        const double v = std::sin(n * (200.0 + 37.0 * i) * 6.2832 / f.samplesPerSecond);
        for (int c = 0; c < f.channels; ++c) {
            if (f.bitsPerSample == 8)
                w.u8(static_cast<std::uint8_t>(128 + 100 * v));
            else
                w.i16(static_cast<std::int16_t>(20000 * v));
        }
    }
    return w.take();
}

void MixerMixedFormatsLiveChanges(benchmark::State& state) {
    Mixer mixer;
    std::vector<BufferHandle> buffers;
    for (int i = 0; i < kBuffers; ++i) {
        const PcmFormat f = formatOf(i);
        buffers.push_back(mixer.createBuffer(f, f.bytesPerSecond()));
        buffers.back().writeRegion(0, toneOf(f, i));
        buffers.back().play(true);
    }
    std::vector<float> out(kBlockFrames * 2);
    std::mt19937 random(1);
    for (auto _ : state) {
        for (std::size_t done = 0; done < kTotalFrames; done += kBlockFrames) {
            // Every block, a few buffers get a new volume, pan and frequency (fades, pans and pitch bends).
            for (int k = 0; k < 4; ++k) {
                BufferHandle& b = buffers[random() % kBuffers];
                b.setVolume(volumeToCentibels(static_cast<int>(random() % 257)));
                b.setPan(panToCentibels(static_cast<int>(random() % 513)));
                b.setFrequency(
                    frequencyToRate(static_cast<int>(random() % 513), b.format().samplesPerSecond));
            }
            mixer.mix(out.data(), kBlockFrames);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["x_realtime"] =
        benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(MixerMixedFormatsLiveChanges)->Unit(benchmark::kMillisecond);

void SdlMixAudioFormatSum(benchmark::State& state) {
    // The same tones already converted to one second of 48 kHz float stereo each.
    std::vector<std::vector<float>> streams(kBuffers, std::vector<float>(kOutputRate * 2));
    for (int i = 0; i < kBuffers; ++i)
        for (std::size_t n = 0; n < kOutputRate; ++n)
            streams[i][2 * n] = streams[i][2 * n + 1] =
                static_cast<float>(0.5 * std::sin(n * (200.0 + 37.0 * i) * 6.2832 / kOutputRate));
    std::vector<float> out(kBlockFrames * 2);
    const Uint32 blockBytes = kBlockFrames * 2 * sizeof(float);
    for (auto _ : state) {
        for (std::size_t done = 0; done < kTotalFrames; done += kBlockFrames) {
            std::fill(out.begin(), out.end(), 0.0f);
            const std::size_t at = (done % (kOutputRate - kBlockFrames)) * 2;
            for (const auto& s : streams)
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                                   reinterpret_cast<const Uint8*>(s.data() + at), AUDIO_F32SYS, blockBytes,
                                   SDL_MIX_MAXVOLUME);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["x_realtime"] =
        benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(SdlMixAudioFormatSum)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
