// What the main window shows: the main set's canvas, composed each frame where it changed.
#include <gtest/gtest.h>

#include "core/engine.hpp"
#include "graphics/layer_scene.hpp"
#include "support/game_folder.hpp"
#include "support/run_headless.hpp"

namespace qalen {
namespace {

// Masks off the alpha byte so only the colour channels are compared; pixels are row-major, at
// index y * width + x.
std::uint32_t colourAt(const platform::BgraImage& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y * image.width + x)] & 0xFFFFFF;
}

TEST(Presentation, TheMainWindowShowsTheMainSetAsItChanges) {
    test::GameFolder game;
    test::ConfigurationFields fields;
    fields.width = 160;
    fields.height = 120;
    game.writeConfiguration(fields);
    test::HeadlessRunOptions options;
    // Runs after each frame's scripts: frame 2 adds a full-canvas background and an 8 x 8 red
    // sprite at (10,10), and frame 4 moves the sprite to x = 100.
    options.afterScripts = [](Engine& e) {
        graphics::LayerService& layers = e.layers();
        if (e.globals.frameCount == 2) {
            graphics::testing::add_image_layer(layers, "bg", 0, 0, 160, 120,
                                               [](int, int) { return 0xFF102030u; });
            graphics::testing::add_image_layer(layers, "sprite", 10, 10, 8, 8,
                                               [](int, int) { return 0xFFFF0000u; });
        } else if (e.globals.frameCount == 4) {
            // Dereferenced without a check, so the sprite added at frame 2 must exist by frame 4.
            ObjectNode& sprite = *layers.tree().find_node("W0/sprite", false);
            graphics::testing::LayerScene::change(sprite, [](graphics::LayerRecord& r) { r.x = 100; });
        }
    };
    // Six frames leave at least one composed frame after the move at frame 4.
    const test::HeadlessRun run = test::runHeadless(game.host(), 6, options);
    EXPECT_TRUE(run.errors.empty());
    ASSERT_EQ(run.lastFrame.width, 160);
    // (12,12) lies inside the sprite's old square (10..17), so this checks that the area it left
    // was composed again.
    EXPECT_EQ(colourAt(run.lastFrame, 12, 12), 0x102030u);  // where the sprite was
    EXPECT_EQ(colourAt(run.lastFrame, 103, 12), 0xFF0000u);
    EXPECT_EQ(colourAt(run.lastFrame, 159, 119), 0x102030u);
}

}  // namespace
}  // namespace qalen
