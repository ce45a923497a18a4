// The frame cycle's own cost on the headless platform: one frame with its input refresh, thread pass, pacing
// on the virtual clock, presentation of window 0 and the message pump, without any script work. What remains
// per frame is what every game pays before its scripts and its pictures.
#include <benchmark/benchmark.h>

#include <sstream>

#include "core/cursor_positions.hpp"
#include "core/engine.hpp"
#include "core/frame_cycle.hpp"
#include "core/message_pump.hpp"
#include "core/message_sinks.hpp"
#include "display/display_service.hpp"
#include "graphics/layer_service.hpp"
#include "platform/headless/headless_platform.hpp"

namespace {

void BM_EmptyFrame(benchmark::State& state) {
    auto platform = qalen::platform::makeHeadlessPlatform();
    std::ostringstream log;
    qalen::RecordingMessageSink sink(log);
    qalen::Engine engine(*platform, sink, qalen::EngineOptions{});
    engine.display().createWindowRecords();
    const int size = static_cast<int>(state.range(0));
    engine.display().state().view.viewWidth = size;
    engine.display().state().view.viewHeight = size * 3 / 4;
    engine.display().state().windows[0].width = engine.display().state().view.viewWidth;
    engine.display().state().windows[0].height = engine.display().state().view.viewHeight;
    // The main set's canvas of the view's size: a frame with nothing changed composes and presents nothing.
    engine.layers().createMainSet(size, size * 3 / 4);
    engine.display().createMainWindow();
    for (auto _ : state) {
        qalen::updateCursorPositions(engine);
        benchmark::DoNotOptimize(qalen::runFrame(engine));
        qalen::pumpMessages(engine);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmptyFrame)->Arg(640)->Arg(1280);

}  // namespace

BENCHMARK_MAIN();
