// Golden frames of whole headless runs: what the main window shows, pixel for pixel.
#include <gtest/gtest.h>

#include "core/engine.hpp"
#include "graphics/layer_scene.hpp"
#include "support/game_folder.hpp"
#include "support/golden_frame.hpp"
#include "support/run_headless.hpp"
#include "support/temp_folder.hpp"

namespace qalen {
namespace {

constexpr int kSheetWidth = 320, kSheetHeight = 200;
constexpr int kTileWidth = 64, kTileHeight = 50;

std::uint32_t argb(int a, int r, int g, int b) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// Every blend mode over the same gradient: a background of crossing ramps, and for mode m a tile at column
// m % 5, row m / 5 whose colour runs the other way and whose alpha rises from left to right.
void blendModeSheet(Engine& e) {
    if (e.globals.frameCount != 1) return;
    graphics::LayerService& layers = e.layers();
    graphics::testing::add_image_layer(layers, "ramps", 0, 0, kSheetWidth, kSheetHeight, [](int x, int y) {
        return argb(255, x * 255 / (kSheetWidth - 1), y * 255 / (kSheetHeight - 1), 128);
    });
    for (int mode = 0; mode < 19; ++mode) {
        ObjectNode& tile = graphics::testing::add_image_layer(
            layers, "mode" + std::to_string(mode), (mode % 5) * kTileWidth, (mode / 5) * kTileHeight,
            kTileWidth, kTileHeight,
            [](int x, int y) {
                return argb(x * 255 / (kTileWidth - 1), 255 - y * 5, (x * 4) & 0xFF, 255 - x * 3);
            },
            true, 1);
        graphics::layer_of(tile)->blendMode = static_cast<std::uint8_t>(mode);
    }
}

TEST(GoldenFrames, EveryBlendModeOverAGradientWithOneAndFourWorkers) {
    test::GameFolder game;
    test::ConfigurationFields fields;
    fields.width = kSheetWidth;
    fields.height = kSheetHeight;
    game.writeConfiguration(fields);
    platform::BgraImage frames[2];
    const int workers[2] = {1, 4};
    for (int i = 0; i < 2; ++i) {
        test::HeadlessRunOptions options;
        options.workers = workers[i];
        options.afterScripts = blendModeSheet;
        const test::HeadlessRun run = test::runHeadless(game.host(), 3, options);
        EXPECT_TRUE(run.errors.empty());
        frames[i] = run.lastFrame;
    }
    EXPECT_EQ(frames[0].pixels, frames[1].pixels);
    EXPECT_TRUE(test::matchesGoldenFrame("blend_modes", frames[0]));
}

// The demo game as the build made it (its pictures drawn by demo_images): the scene after its first frames
// and after the character has walked a while.
TEST(GoldenFrames, TheDemoScene) {
    const HostPath demo(std::string(QALEN_BINARY_DIR) + "/demo");
    for (const std::uint64_t frames : {std::uint64_t{2}, std::uint64_t{150}}) {
        test::TempFolder saves;
        test::HeadlessRunOptions options;
        options.saveDir = saves.host();
        const test::HeadlessRun run = test::runHeadless(demo, frames, options);
        EXPECT_TRUE(run.errors.empty());
        EXPECT_TRUE(test::matchesGoldenFrame("demo_" + std::to_string(frames), run.lastFrame));
    }
}

}  // namespace
}  // namespace qalen
