// The presentation path: a 1280x720 canvas shown in a 1920x1080 view.
//   BM_ScaleBilinear / BM_ScaleNearest: the engine's scalers with 1 and 4 workers (Mpix/s of the view), side
//   by side with SDL's own linear and nearest stretches (SDL_SoftStretchLinear / SDL_SoftStretch) on the same
//   pixels. BM_PresentHeadless: scale and hand the view to the headless display (what --screenshot reads), ms
//   per frame. BM_PresentSdl: scale and show it in an SDL window through the streaming texture, when a
//   display exists (vsync off for the measurement).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "display/scale_bilinear.hpp"
#include "display/scale_nearest.hpp"
#include "graphics/worker_pool.hpp"
#include "platform/headless/headless_display.hpp"
#include "platform/sdl/sdl_display.hpp"

namespace {

using namespace qalen;

// The view is 1.5 times the canvas in each direction.
constexpr int kCanvasWidth = 1280, kCanvasHeight = 720;
constexpr int kViewWidth = 1920, kViewHeight = 1080;

struct Pictures {
    std::vector<std::uint32_t> canvas;  // with the spare row every canvas has
    std::vector<std::uint32_t> view;
    // The canvas holds width × (height + 1) + 1 pixels. Only the first width × height are filled;
    // the spare row and the last pixel stay zero.
    Pictures()
        : canvas(static_cast<std::size_t>(kCanvasWidth) * (kCanvasHeight + 1) + 1),
          view(static_cast<std::size_t>(kViewWidth) * kViewHeight) {
        std::mt19937 random(1920);
        for (std::size_t i = 0; i < static_cast<std::size_t>(kCanvasWidth) * kCanvasHeight; ++i)
            canvas[i] = random() | 0xFF000000u;
    }
};

// A function-local static, built on first use and shared by every benchmark. All of them therefore
// read the same canvas and write the same view.
Pictures& pictures() {
    static Pictures p;
    return p;
}

// The numbers 21 and 11 tie each registered kind to its run_job call and must match. Each handler
// scales the row band from `first` to `end`, and scale() hands the pool all kViewHeight rows of
// the view.
struct Scalers {
    graphics::WorkerPool pool;
    display::BilinearScale bilinear;
    display::NearestScale nearest;
    explicit Scalers(int workers) {
        Pictures& p = pictures();
        pool.start_workers(workers);
        pool.register_kind<display::BilinearScale>(
            21, [](const display::BilinearScale& s, const graphics::RowBand& b) {
                display::scale_bilinear_rows(s, b.first, b.end);
            });
        pool.register_kind<display::NearestScale>(
            11, [](const display::NearestScale& s, const graphics::RowBand& b) {
                display::scale_nearest_rows(s, b.first, b.end);
            });
        // The bilinear plan receives the source extent as (width − 1) × 100 and (height − 1) ×
        // 100, that is 127,900 by 71,900.
        bilinear = display::plan_bilinear(p.view.data(), p.canvas.data(), kCanvasWidth, kCanvasHeight, 0, 0,
                                          (kCanvasWidth - 1) * 100, (kCanvasHeight - 1) * 100, kViewWidth,
                                          kViewHeight);
        // The nearest scaler takes its source rectangle as corner coordinates 0, 0 and 1279, 719,
        // plus the canvas and view sizes.
        nearest = {p.view.data(), p.canvas.data(), {0, 0, kCanvasWidth - 1, kCanvasHeight - 1},
                   kCanvasWidth,  kCanvasHeight,   kViewWidth,
                   kViewHeight};
    }
    void scale(bool useBilinear) {
        if (useBilinear)
            pool.run_job(21, bilinear, kViewHeight);
        else
            pool.run_job(11, nearest, kViewHeight);
    }
};

void reportPixels(benchmark::State& state) {
    // Each iteration is 1920 × 1080 = 2,073,600 pixels. At 100 frames per second the counter reads
    // about 207 Mpix/s.
    state.counters["Mpix/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kViewWidth * kViewHeight / 1e6,
                           benchmark::Counter::kIsRate);
}

void BM_ScaleBilinear(benchmark::State& state) {
    Scalers scalers(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scalers.scale(true);
        benchmark::DoNotOptimize(pictures().view.data());
    }
    reportPixels(state);
}
// Real time is used because the scaling runs on pool workers, whose work the main thread's CPU
// time would not include.
BENCHMARK(BM_ScaleBilinear)->Arg(1)->Arg(4)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScaleNearest(benchmark::State& state) {
    Scalers scalers(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scalers.scale(false);
        benchmark::DoNotOptimize(pictures().view.data());
    }
    reportPixels(state);
}
BENCHMARK(BM_ScaleNearest)->Arg(1)->Arg(4)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseRealTime();

// SDL's software stretches on the same pixels, one thread.
void BM_SdlSoftStretch(benchmark::State& state) {
    Pictures& p = pictures();
    // Both surfaces wrap the existing canvas and view buffers, with a pitch of width × 4 bytes, so
    // SDL stretches straight into the shared view.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(p.canvas.data(), kCanvasWidth, kCanvasHeight, 32,
                                                             kCanvasWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dest = SDL_CreateRGBSurfaceWithFormatFrom(p.view.data(), kViewWidth, kViewHeight, 32,
                                                           kViewWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    // Argument 1 selects the linear stretch and 0 the nearest one.
    const bool linear = state.range(0) != 0;
    for (auto _ : state) {
        if (linear)
            SDL_SoftStretchLinear(source, nullptr, dest, nullptr);
        else
            SDL_SoftStretch(source, nullptr, dest, nullptr);
        benchmark::DoNotOptimize(p.view.data());
    }
    SDL_FreeSurface(source);
    SDL_FreeSurface(dest);
    state.SetLabel(linear ? "linear" : "nearest");
    reportPixels(state);
}
BENCHMARK(BM_SdlSoftStretch)->Arg(1)->Arg(0)->ArgName("linear")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresentHeadless(benchmark::State& state) {
    Scalers scalers(static_cast<int>(state.range(0)));
    platform::HeadlessDisplay screen{platform::HeadlessScreen{}};
    // Window 0 is the one that present() targets below.
    screen.createWindow(0, "bench", kViewWidth, kViewHeight, {});
    for (auto _ : state) {
        scalers.scale(true);
        // The view goes in as bytes with a pitch of kViewWidth × 4; the two trailing arguments are
        // zero.
        screen.present(0, reinterpret_cast<const std::uint8_t*>(pictures().view.data()), kViewWidth,
                       kViewHeight, kViewWidth * 4, 0, 0);
    }
}
BENCHMARK(BM_PresentHeadless)
    ->Arg(1)
    ->Arg(4)
    ->ArgName("workers")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PresentSdl(benchmark::State& state) {
    // The hint is set before the video subsystem and window exist, so the renderer they create
    // sees vsync off.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    {
        Scalers scalers(static_cast<int>(state.range(0)));
        platform::SdlDisplay screen;
        if (!screen.createWindow(0, "bench", kViewWidth, kViewHeight, {})) {
            state.SkipWithError("no window");
        } else {
            screen.show(0, true);
            for (auto _ : state) {
                scalers.scale(true);
                screen.present(0, reinterpret_cast<const std::uint8_t*>(pictures().view.data()), kViewWidth,
                               kViewHeight, kViewWidth * 4, 0, 0);
            }
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_PresentSdl)->Arg(1)->Arg(4)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
