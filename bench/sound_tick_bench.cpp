// The sound tick with 16 Ogg Vorbis channels streaming (44.1 kHz stereo, generated at start): each tick
// tracks positions and refills the halves the cursors have left, reopening each stream from memory and
// decoding half a second. The time of every tick is measured on one core; the p50/p99/max counters are in
// milliseconds. Argument 0: all channels started in one tick, so their refills fall into the same ticks (the
// worst case); 1: started one tick apart, as a game starts its sounds. Time passes on a virtual clock that
// also advances the mixer (a silent output), so the channels stream as they would in a run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/error_report.hpp"
#include "sound/fake_sound_host.hpp"
#include "sound/ogg_builder.hpp"
#include "sound/sound_service.hpp"

namespace {

using namespace qalen;
using namespace qalen::sound;

constexpr int kChannels = 16;
constexpr std::uint32_t kTickMs = 20;

class NoErrors : public ErrorReporter {
  public:
    using ErrorReporter::report;
    void report(int, const std::vector<ErrorArg>&, bool) override {}
};

void SoundTickSixteenOggChannels(benchmark::State& state) {
    test::FakeSoundHost host;
    host.deviceAvailable = false;  // the silent output advances the mixer with the clock
    host.files["music.ogg"] = test::encodeOgg(2, 44100, 30.0);
    NoErrors errors;
    SoundService service(errors, host);
    service.tree().create_node("S0", true, 0);
    service.initSound(SoundSetting::Optional);
    std::vector<ObjectNode*> nodes;
    const bool staggered = state.range(0) != 0;
    for (int i = 0; i < kChannels; ++i) {
        ObjectNode* node = service.tree().create_node("S0/c" + std::to_string(i), false, 0);
        channelOf(*node).format = SoundFormat::Ogg;
        service.enqueue(node, SoundOp::Load, 0, "music.ogg");
        service.enqueue(node, SoundOp::SetStart, i * 1000);
        service.enqueue(node, SoundOp::Play, 0);
        if (staggered) {
            if (service.tickNow() < 0) state.SkipWithError("a channel did not start");
            host.virtualClock.sleepMs(kTickMs);
        }
    }
    if (service.tickNow() < 0) state.SkipWithError("the channels did not start");

    std::vector<double> ticks;
    for (auto _ : state) {
        state.PauseTiming();
        host.virtualClock.sleepMs(kTickMs);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int result = service.tickNow();
        ticks.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (result < 0) state.SkipWithError("a tick failed");
    }
    std::sort(ticks.begin(), ticks.end());
    auto at = [&](double q) {
        return ticks.empty() ? 0.0 : ticks[static_cast<std::size_t>(q * (ticks.size() - 1))];
    };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ticks.empty() ? 0.0 : ticks.back();
    service.shutdown();
}
BENCHMARK(SoundTickSixteenOggChannels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1500);

}  // namespace

BENCHMARK_MAIN();
