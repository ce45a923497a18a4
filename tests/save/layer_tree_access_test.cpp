// Layer snapshots on the real layer tree: the picture a save takes, the layer a load makes, and a whole save
// and load of a layer through the commands.
#include <gtest/gtest.h>

#include "graphics/layer_scene.hpp"
#include "save/layer_tree_access.hpp"
#include "save/save_commands.hpp"
#include "save/save_rig.hpp"

namespace qalen::test {
namespace {

// Runs LayerTreeAccess against a LayerScene's real layer tree. picture() turns a named layer into
// its width, height and 4 bytes per pixel, and replaceWithPicture() makes or replaces a layer from
// such a picture. The last test hands the access to the save rig, so runSave and runLoad carry a
// layer through a file and back. pattern gives every pixel an opaque, position-dependent value,
// with x in the second byte and y in the lowest, so copies can be compared pixel by pixel.
std::uint32_t pattern(int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x * 40 + 1) << 8 | static_cast<std::uint32_t>(y * 50 + 3);
}

std::vector<std::uint32_t> pixelsOf(const graphics::LayerRecord& record) {
    return {record.ownBuffer.data(), record.ownBuffer.data() + record.ownBuffer.pixelCount()};
}

TEST(LayerTreeAccess, ASnapshotIsTheRecordsSizeAndPixels) {
    graphics::testing::LayerScene scene;
    scene.addImage("pic", 5, 6, 3, 2, pattern);
    save::LayerTreeAccess access(scene.layers, scene.errors);
    std::optional<save::LayerPicture> picture = access.picture("pic");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    ASSERT_EQ(picture->pixels.size(), 24u);
    // Bytes B, G, R, A of pixel (1, 1).
    const std::size_t at = 4 * (1 * 3 + 1);
    // Pixel (1, 1) starts at byte 4 x (1 x 3 + 1) = 16. pattern(1, 1) is 0xFF002935, so byte 16
    // must be 0x35 (1 x 50 + 3 = 53) and byte 17 must be 0x29 (1 x 40 + 1 = 41).
    EXPECT_EQ(picture->pixels[at], pattern(1, 1) & 0xFF);
    EXPECT_EQ(picture->pixels[at + 1], pattern(1, 1) >> 8 & 0xFF);
    EXPECT_EQ(picture->pixels[at + 3], 0xFF);
    EXPECT_FALSE(access.picture("none"));
    EXPECT_FALSE(access.picture("pic/"));  // a set of that name does not exist
}

TEST(LayerTreeAccess, ALoadedPictureReplacesTheLayerAndIsDrawn) {
    graphics::testing::LayerScene scene;
    ObjectNode& old = scene.addImage("pic", 5, 6, 3, 2, pattern, false, 4);
    ASSERT_TRUE(scene.frame());
    save::LayerTreeAccess access(scene.layers, scene.errors);
    save::LayerPicture picture = *access.picture("pic");

    // A name that does not exist yet makes a new layer with the picture's pixels and loaded width.
    ASSERT_TRUE(access.replaceWithPicture("copy", picture));
    ObjectNode* copy = scene.layers.tree().find_node("W0/copy", false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(pixelsOf(*graphics::layer_of(*copy)), pixelsOf(*graphics::layer_of(old)));
    EXPECT_EQ(graphics::layer_of(*copy)->loadedWidth, 3);
    ASSERT_TRUE(scene.frame());
    EXPECT_EQ(scene.at(2, 1), pattern(2, 1));  // the new layer sits at 0, 0

    save::LayerPicture small{1, 1, Bytes{1, 2, 3, 255}};
    // Replacing an existing name gives a new node that keeps the old node's order of 4.
    ASSERT_TRUE(access.replaceWithPicture("pic", small));
    ObjectNode* replaced = scene.layers.tree().find_node("W0/pic", false);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, &old);
    EXPECT_EQ(replaced->order(), 4);
    EXPECT_EQ(graphics::layer_of(*replaced)->width, 1);
    ASSERT_TRUE(scene.frame());
    EXPECT_EQ(scene.at(6, 7), 0u) << "where the old layer was is repainted";

    // A path whose parent does not exist fails without reporting any error.
    EXPECT_FALSE(access.replaceWithPicture("nosuch/x", small));
    EXPECT_TRUE(scene.errors.reports.empty());
}

TEST(LayerTreeAccess, ALayerSavedAndLoadedByTheCommands) {
    graphics::testing::LayerScene scene;
    scene.addImage("bg.2", 0, 0, 4, 3, pattern);
    save::LayerTreeAccess access(scene.layers, scene.errors);
    SaveRig rig;
    rig.saves.setLayerAccess(access);
    RecordingErrors errors;
    FakeScriptHost host;
    Variables vars(errors);
    save::CommandContext context{vars, errors, host, "save"};
    save::SaveRequest request;
    request.fileName = save::NamedArgument<std::string>{"layers", "file"};
    request.dno = save::NamedArgument<std::int64_t>{1, "dno"};
    request.layer = "bg.2";
    // The rig's saves use the access set above, so this save reads the scene's real layer "bg.2".
    ASSERT_EQ(save::runSave(request, rig.saves, context), 0);
    save::LoadRequest load;
    load.fileName = request.fileName;
    load.dno = request.dno;
    load.layer = "restored";
    ASSERT_EQ(save::runLoad(load, rig.saves, context), 0);
    EXPECT_TRUE(errors.errors.empty());
    ObjectNode* restored = scene.layers.tree().find_node("W0/restored", false);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(pixelsOf(*graphics::layer_of(*restored)),
              pixelsOf(*graphics::layer_of(*scene.layers.tree().find_node("W0/bg.2", false))));
}

}  // namespace
}  // namespace qalen::test
