// Row kernels on a 1280x720 canvas, one thread, side by side with pixman on the same pixels:
//   variant B mode 0 [full] (alpha sprite)  against pixman OVER (a8r8g8b8, premultiplied copy of the sprite)
//   variant A mode 0 [full] (opaque layer)  against pixman SRC and memcpy
//   variant A mode 1 [full] (add)           against pixman ADD
// plus a few engine-only rows. Results are in Mpix/s.
// A scene of the window's set (a 1280x720 background, 8 full-screen layers with alpha, 20 text-sized layers)
// is composed whole and after one 64x64 sprite moved, with 1, 2 and 4 workers; results in frames per second.
// QALEN_SIMD=scalar|sse2|avx2 forces a kernel form (default: the fastest the processor has); the form is in
// each benchmark's label.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/dirty_regions.hpp"
#include "graphics/kernel_dispatch.hpp"
#include "graphics/layer_scene.hpp"
#include "graphics/layer_service.hpp"

namespace {

using qalen::graphics::BlendParams;
using qalen::graphics::KernelSet;
using qalen::graphics::KernelVariant;
using qalen::graphics::RowKernel;

// Canvas size shared by every row kernel benchmark; kPixels (921,600) is both the length of each
// picture and the pixel count that the Mpix/s rate is based on.
constexpr int kWidth = 1280, kHeight = 720;
constexpr std::size_t kPixels = std::size_t{kWidth} * kHeight;

// Four canvas-sized pictures that every benchmark reads. They are made once with a fixed seed, so
// every run and every kernel form sees the same bytes.
struct Pictures {
    std::vector<std::uint32_t> background;     // opaque noise
    std::vector<std::uint32_t> opaque;         // another opaque layer
    std::vector<std::uint32_t> sprite;         // straight alpha: about half transparent, soft edges
    std::vector<std::uint32_t> premultiplied;  // the sprite as pixman wants it
};

// The alpha is wave * 1024 + 128 clamped to 0..255, so only a thin band of wave values gives soft
// edges. For example, wave 0 gives 128 and wave 0.05 gives 179, while wave ≤ -0.125 is fully
// transparent and wave ≥ 0.125 is opaque.
Pictures make_pictures() {
    Pictures p;
    std::mt19937 random(1280720);
    p.background.resize(kPixels);
    p.opaque.resize(kPixels);
    p.sprite.resize(kPixels);
    p.premultiplied.resize(kPixels);
    for (std::size_t i = 0; i < kPixels; ++i) {
        // Setting the top byte to 0xFF makes these two pictures fully opaque whatever the random
        // value was.
        p.background[i] = random() | 0xFF000000u;
        p.opaque[i] = random() | 0xFF000000u;
        const double x = static_cast<double>(i % kWidth), y = static_cast<double>(i / kWidth);
        const double wave = std::sin(x / 41.0) * std::cos(y / 29.0);  // -1..1, half of it below 0
        const int alpha = std::clamp(static_cast<int>(wave * 1024.0 + 128.0), 0, 255);
        const std::uint32_t colour = random() & 0x00FFFFFFu;
        p.sprite[i] = colour | static_cast<std::uint32_t>(alpha) << 24;
        std::uint32_t pre = static_cast<std::uint32_t>(alpha) << 24;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t v = (colour >> (8 * c)) & 0xFF;
            // Each colour byte is scaled by alpha with rounding to the nearest value. For example,
            // v = 200 and alpha = 128 give (25,600 + 127) / 255 = 100.
            pre |= (v * static_cast<std::uint32_t>(alpha) + 127) / 255 << (8 * c);
        }
        p.premultiplied[i] = pre;
    }
    return p;
}

// The function-local static builds the pictures on the first call only. main calls this before
// registering anything, so the references it hands out stay valid for every benchmark.
const Pictures& pictures() {
    static const Pictures p = make_pictures();
    return p;
}

// Every iteration covers the whole canvas. iterations × kPixels / 1e6 with kIsRate is divided by
// the elapsed time, which gives megapixels per second.
void report_rate(benchmark::State& state) {
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPixels / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// The kernel is chosen once, outside the timed loop. The canvas is a private copy of the
// background and is not reset, so each iteration blends onto the previous result. Opacity 256 is
// registered as the "full" rows and 200 as the "partial" ones.
void engine_layer(benchmark::State& state, const KernelSet& kernels, KernelVariant variant, int mode,
                  int opacity, const std::vector<std::uint32_t>& layer) {
    std::vector<std::uint32_t> canvas = pictures().background;
    const RowKernel kernel = kernels.select_kernel(variant, mode, opacity);
    const BlendParams params{opacity, nullptr};
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            // Casting y to unsigned before widening keeps the row offset product in size_t.
            const std::size_t row = std::size_t{static_cast<unsigned>(y)} * kWidth;
            kernel(canvas.data() + row, layer.data() + row, nullptr, kWidth, params);
        }
        // ClobberMemory stops the compiler from treating the canvas writes as dead stores.
        benchmark::ClobberMemory();
    }
    state.SetLabel(qalen::graphics::simd_form_name(kernels.form()));
    report_rate(state);
}

// Both pictures are copied, so pixman gets writable buffers and the shared pictures stay
// untouched. The images wrap the vectors' storage with a stride of kWidth * 4 bytes, and they are
// unreferenced before the vectors go out of scope.
void pixman_layer(benchmark::State& state, pixman_op_t op, const std::vector<std::uint32_t>& layer) {
    std::vector<std::uint32_t> canvas = pictures().background;
    std::vector<std::uint32_t> source = layer;
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, canvas.data(), kWidth * 4);
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.data(), kWidth * 4);
    for (auto _ : state) {
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    report_rate(state);
}

// A plain copy of the opaque picture, which sets the floor that an opaque "normal" layer can be
// compared with.
void memcpy_layer(benchmark::State& state) {
    std::vector<std::uint32_t> canvas = pictures().background;
    const std::vector<std::uint32_t>& layer = pictures().opaque;
    for (auto _ : state) {
        std::memcpy(canvas.data(), layer.data(), kPixels * 4);
        benchmark::ClobberMemory();
    }
    report_rate(state);
}

}  // namespace

// The scene on its own layer service.
struct Scene {
    // Layers are added bottom to top: the background, then 8 full-screen alpha layers offset by
    // ((i * 37) % 64, (i * 23) % 48), so i = 3 sits at (47, 21). Then come 20 text-sized 24x24
    // layers at y = 600 with x from 100 to 860, and last the 64x64 sprite. One frame is composed
    // here, so the timed frames start from a composed scene.
    explicit Scene(int workers) : scene(workers, kWidth, kHeight) {
        const Pictures& p = pictures();
        // A layer takes the top-left part of a full-screen picture.
        const auto from = [](const std::vector<std::uint32_t>& pixels) {
            // The captured pixels belong to the static pictures, so the reference outlives the
            // scene.
            return [&pixels](int x, int y) {
                return pixels[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
            };
        };
        scene.addImage("bg", 0, 0, kWidth, kHeight, from(p.background));
        for (int i = 0; i < 8; ++i)
            scene.addImage("full" + std::to_string(i), (i * 37) % 64, (i * 23) % 48, kWidth, kHeight,
                           from(p.sprite), true);
        for (int i = 0; i < 20; ++i)
            scene.addImage("text" + std::to_string(i), 100 + 40 * i, 600, 24, 24, from(p.sprite), true);
        sprite = &scene.addImage("sprite", 300, 300, 64, 64, from(p.sprite), true);
        scene.frame();
    }
    qalen::graphics::testing::LayerScene scene;
    qalen::ObjectNode* sprite = nullptr;
};

// Marking the main record's whole own rectangle dirty before each frame forces a full recompose.
// range(0) is the worker count.
void scene_full(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        qalen::graphics::merge_dirty(s.scene.mainRecord(), s.scene.mainRecord().ownRect());
        s.scene.frame();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The sprite walks one pixel per frame, and step flips once x passes 900 or drops below 300.
// Starting at 300, x climbs to 901, turns, falls to 299 and turns again, so only its old and new
// areas change each frame.
void scene_sprite_moved(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    std::int64_t step = 1;
    for (auto _ : state) {
        qalen::graphics::testing::LayerScene::change(*s.sprite, [&](qalen::graphics::LayerRecord& r) {
            if (r.x > 900 || r.x < 300) step = -step;
            r.x += step;
        });
        s.scene.frame();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

int main(int argc, char** argv) {
    const char* requested = std::getenv("QALEN_SIMD");
    // When QALEN_SIMD is unset, nullopt is passed and the KernelSet picks its own form.
    const KernelSet kernels(requested ? qalen::graphics::parse_simd_form(requested) : std::nullopt);
    const Pictures& p = pictures();
    const auto engine = [&](const char* name, KernelVariant variant, int mode, int opacity,
                            const std::vector<std::uint32_t>& layer) {
        benchmark::RegisterBenchmark(name,
                                     [&kernels, variant, mode, opacity, &layer](benchmark::State& state) {
                                         engine_layer(state, kernels, variant, mode, opacity, layer);
                                     });
    };
    engine("alpha_normal_full/engine_B0", KernelVariant::Alpha, 0, 256, p.sprite);
    benchmark::RegisterBenchmark("alpha_normal_full/pixman_OVER", [&](benchmark::State& s) {
        pixman_layer(s, PIXMAN_OP_OVER, p.premultiplied);
    });
    engine("opaque_normal_full/engine_A0", KernelVariant::Opaque, 0, 256, p.opaque);
    benchmark::RegisterBenchmark("opaque_normal_full/pixman_SRC",
                                 [&](benchmark::State& s) { pixman_layer(s, PIXMAN_OP_SRC, p.opaque); });
    benchmark::RegisterBenchmark("opaque_normal_full/memcpy", memcpy_layer);
    engine("opaque_add_full/engine_A1", KernelVariant::Opaque, 1, 256, p.opaque);
    benchmark::RegisterBenchmark("opaque_add_full/pixman_ADD",
                                 [&](benchmark::State& s) { pixman_layer(s, PIXMAN_OP_ADD, p.opaque); });
    // Engine only: partial opacity, multiply, and a table mode (scalar in every form).
    engine("alpha_normal_partial/engine_B0", KernelVariant::Alpha, 0, 200, p.sprite);
    engine("opaque_normal_partial/engine_A0", KernelVariant::Opaque, 0, 200, p.opaque);
    engine("alpha_multiply_full/engine_B3", KernelVariant::Alpha, 3, 256, p.sprite);
    engine("alpha_overlay_full/engine_B10", KernelVariant::Alpha, 10, 256, p.sprite);

    // Worker counts 1, 2 and 4. Real time is used because composing work runs on other threads.
    benchmark::RegisterBenchmark("scene_full_recompose", scene_full)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();
    benchmark::RegisterBenchmark("scene_one_sprite_moved", scene_sprite_moved)
        ->Arg(1)
        ->Arg(2)
        ->Arg(4)
        ->UseRealTime();

    benchmark::Initialize(&argc, argv);
    // Arguments the library does not recognise end the program with status 1 before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
