// The layer command in assembled scripts: creation, arguments with operators, sizes, sharing, masks and the
// failures, on a layer service of its own.
#include "graphics/layer_command.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/cp932.hpp"
#include "graphics/layer_commands.hpp"
#include "graphics/layer_service.hpp"
#include "plugins/animation_command.hpp"
#include "script/assembled_script_fixture.hpp"
#include "support/recording_message_sink.hpp"

namespace qalen::graphics {
namespace {

// Only `afterBody` is used: each run's body is followed by a long wait, so the script is still
// waiting and has not reached its end during the few frames a test runs.
constexpr test::AssembledScript kScript{"", "    wait frames=1000\n"};

// A script run against a layer service whose images are made by `loader` (a 100 x 50 picture of
// 0xFF000000 + x for any name but "missing"), one composition per frame.
class LayerRun {
  public:
    // Builds the service first (one worker and a 64 x 48 main set), then assembles declarations,
    // body and the shared tail. It installs the layer and animation commands after assembling but
    // before loading, then runs `frames` frames. Assembly or load failures are only EXPECTed, so
    // the test goes on and reports what follows.
    explicit LayerRun(const std::string& body, int frames = 1, std::string_view declarations = "") {
        layers.startWorkers(1);
        layers.createMainSet(64, 48);
        // Records every requested name in `loaded` and returns true for each name. The third
        // argument is ignored.
        layers.setImageLoader([this](LayerRecord& r, std::string_view name, std::string_view) {
            loaded.emplace_back(name);
            PixelBuffer picture;
            layers.allocator().allocate(picture, 100, 50);
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 100; ++x)
                    picture.row(y)[x] = 0xFF000000u + static_cast<std::uint32_t>(x + y * 256);
            r.replacePixels(std::move(picture));
            // `width` and `loadedWidth` both start at 100. A size given to the command can later
            // change `width` while `loadedWidth` keeps the picture's own width.
            r.width = r.loadedWidth = 100;
            r.height = r.loadedHeight = 50;
            r.hasAlpha = false;
            return true;
        });
        EXPECT_TRUE(rig.assemble(test::AssembledScript{declarations, kScript.afterBody}.sourceOf(body)));
        installLayerCommands(rig.machine.commands, rig.machine.services, layers);
        plugins::installAnimationCommand(rig.machine.commands);
        EXPECT_TRUE(rig.loadAssembled());
        for (int i = 0; i < frames; ++i) frame();
    }
    // Each call composes window 0 with the next frame number, starting at 1, and discards the
    // result.
    void frame() {
        rig.frame();
        (void)layers.composeWindow(0, ++frameNumber);
        layers.endOfFrame();
    }
    // `set` selects a set node, so "W0/s" must be found with true. The result is null when the
    // path names nothing.
    LayerRecord* layer(const std::string& path, bool set = false) {
        const ObjectNode* node = layers.tree().find_node(path, set);
        return node ? layer_of(*node) : nullptr;
    }
    ObjectNode* node(const std::string& path, bool set = false) { return layers.tree().find_node(path, set); }
    // Only the codes are kept, in the order they were reported, so a test can compare the whole
    // list at once.
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const auto& e : rig.errors.errors) out.push_back(e.code);
        return out;
    }

    test::AssembledScriptRig rig;
    qalen::testing::RecordingMessageSink messages;
    // Initialised from `rig.errors` and `messages`: members are built in declaration order, so
    // both must stay declared above this line.
    LayerService layers{rig.errors, messages};
    std::vector<std::string> loaded;
    std::int64_t frameNumber = 0;
};

// Each case runs in a fresh script and service. A case with no created layer checks that W0 gained
// no listed child at all.
TEST(LayerCommand, CreationAndItsFailures) {
    struct Case {
        const char* what;
        std::string body;
        std::vector<int> errors;
        const char* created;  // the image layer made, or null
        std::int64_t order;
    };
    const Case cases[] = {
        {"file and order", "    layer path=\"bg\", file=\"x\", order=2\n", {}, "W0/bg", 2},
        {"the number names and orders",
         "    layer path=\"face\", number=3, file=\"f\"\n",
         {},
         "W0/face.3",
         3},
        {"no order", "    layer path=\"bg\", file=\"x\"\n", {100240}, nullptr, 0},
        {"no file: warned", "    layer path=\"bg\", order=1\n", {101230}, nullptr, 0},
        {"no file, warning off", "    switches cmd1=0\n    layer path=\"bg\", order=1\n", {}, nullptr, 0},
        {"share source missing", "    layer path=\"b\", share=\"a\", order=1\n", {101250}, nullptr, 0},
        {"file for a set",
         "    layer path=\"s/\", file=\"x\", width=4, height=4, order=1\n",
         {101280},
         nullptr,
         0},
        {"a space in the path", "    layer path=\"a b/c\", file=\"x\", order=1\n", {100242}, nullptr, 0},
        {"size with the file needs both",
         "    layer path=\"bg\", file=\"x\", order=1, width=5\n",
         {100243},
         "W0/bg",
         1},
    };
    // In "the number names and orders" no order is given: number=3 both appends ".3" to the name
    // and gives order 3. "size with the file needs both" reports an error yet still creates the
    // layer with order 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerRun run(c.body);
        EXPECT_EQ(run.codes(), c.errors);
        if (c.created) {
            ObjectNode* node = run.node(c.created);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->order(), c.order);
        } else {
            // W0 always exists here, because the constructor made the main set before the script
            // ran.
            EXPECT_EQ(run.layers.tree().find_node("W0", true)->listedChildren(), 0u);
        }
    }
}

// The results are traced through the operators. For a, x is 5 + 10 = 15, and opacity is 200 + 100
// = 300, clamped to 256. For b, opacity is 100 - 200 = -100, clamped to 0, and saturation is 300,
// clamped to 256. For c, opacity is 100 * 3 = 300, giving 256, and mask level is 10 - 20, giving
// 0.
TEST(LayerCommand, NumbersApplyTheirOperatorsWithinTheirRanges) {
    LayerRun run(
        "    layer path=\"a\", file=\"x\", order=1, x=5, opacity=200\n"
        "    layer path=\"a\", x+=10, opacity+=100\n"
        "    layer path=\"b\", file=\"x\", order=1, opacity=100, saturation=200\n"
        "    layer path=\"b\", opacity-=200, saturation+=100, balance=0x1000000\n"
        "    layer path=\"b\", balance+=5\n"
        "    layer path=\"c\", file=\"x\", order=1, opacity=100, masklevel=10\n"
        "    layer path=\"c\", opacity*=3, masklevel-=20, y100=1550, user1=7, blend=3\n"
        "    layer path=\"c\", user1*=6\n");
    EXPECT_TRUE(run.codes().empty());
    const LayerRecord& a = *run.layer("W0/a");
    // `x100` follows `x` at a hundred times its value, here 1500.
    EXPECT_EQ(a.x, 15);
    EXPECT_EQ(a.x100, 1500);
    EXPECT_EQ(a.opacity, 256);
    const LayerRecord& b = *run.layer("W0/b");
    EXPECT_EQ(b.opacity, 0);
    EXPECT_EQ(b.saturation, 256);
    // 0x1000000 is the ceiling: `balance+=5` on the next line leaves it unchanged.
    EXPECT_EQ(b.colourBalance, 0x1000000);
    const LayerRecord& c = *run.layer("W0/c");
    EXPECT_EQ(c.opacity, 256);
    EXPECT_EQ(c.maskLevel, 0);
    EXPECT_EQ(c.y100, 1550);
    // y100 = 1550 gives y = 15: the fraction is dropped.
    EXPECT_EQ(c.y, 15);
    // User values have no clamp here: 7 * 6 = 42.
    EXPECT_EQ(c.userValue1, 42);
    EXPECT_EQ(c.blendMode, 3);
}

// A set takes its size only from width and height. A file layer given a size keeps its loaded size
// apart, and the loader runs once for the single file.
TEST(LayerCommand, SizesOfSetsAndOfLoadedImages) {
    LayerRun run(
        "    layer path=\"s/\", width=40, height=30, order=1\n"
        "    layer path=\"s/pic\", file=\"p\", order=1, width=80, height=60\n");
    EXPECT_TRUE(run.codes().empty());
    const LayerRecord& set = *run.layer("W0/s", true);
    EXPECT_EQ(set.width, 40);
    EXPECT_EQ(set.ownBuffer.height(), 30);
    // The 100 x 50 picture cut to 80 columns, with opaque black below its 50 rows.
    const LayerRecord& pic = *run.layer("W0/s/pic");
    EXPECT_EQ(pic.width, 80);
    EXPECT_EQ(pic.height, 60);
    EXPECT_EQ(pic.loadedWidth, 100);
    // Row 49, column 79 is inside both the 80-column cut and the 50 loaded rows, so it keeps the
    // loader's pixel.
    EXPECT_EQ(pic.ownBuffer.row(49)[79], 0xFF000000u + 79 + 49 * 256);
    EXPECT_EQ(pic.ownBuffer.row(50)[0], 0xFF000000u);
    EXPECT_EQ(run.loaded, std::vector<std::string>{"p"});
}

// b shares a's record, so changes through either path show on both. The mask name joins mask and
// masknumber with a dot. The second run gives alphasource a layer whose size differs from the
// target's, which produces one message and quits the host without any error code.
TEST(LayerCommand, SharingMasksAndAlphaSources) {
    LayerRun run(
        "    layer path=\"a\", file=\"x\", order=1\n"
        "    layer path=\"b\", share=\"a\", order=2, mask=\"m\", masknumber=4\n"
        "    layer path=\"a\", x=9\n"
        "    layer path=\"c\", file=\"x\", order=3, alphasource=\"a\"\n");
    EXPECT_TRUE(run.codes().empty());
    EXPECT_EQ(run.layer("W0/b")->x, 9);  // one record for both
    // Read through a, although the mask was given on b: the record is shared.
    EXPECT_EQ(run.layer("W0/a")->maskName, "m.4");
    const LayerRecord& c = *run.layer("W0/c");
    // Taking an alpha source makes c count as having alpha, although the loader set `hasAlpha`
    // false.
    EXPECT_TRUE(c.hasAlpha);
    EXPECT_EQ(c.ownBuffer.row(0)[7] >> 24, 7u);  // the blue byte of the source

    LayerRun wrong(
        "    layer path=\"a\", file=\"x\", order=1\n"
        "    layer path=\"small/\", width=4, height=4, order=1\n"
        "    layer path=\"small/d\", file=\"x\", order=1, width=4, height=4\n"
        "    layer path=\"a\", alphasource=\"small/d\"\n");
    ASSERT_EQ(wrong.messages.messages.size(), 1u);
    EXPECT_EQ(cp932::toUtf8(wrong.messages.messages[0].text),
              "レイヤ画像とマスクレイヤ画像のサイズが異なります。");
    EXPECT_TRUE(wrong.rig.host.quit);
}

// With two frames, the first creates a with x=3. The second repeats visible=1 and x=3, which are
// already the values, so nothing is dirty. The third frame, run here by hand, hides a and so does
// update.
TEST(LayerCommand, ChangesRepaintOnlyWhenSomethingChanged) {
    LayerRun run(
        "    layer path=\"a\", file=\"x\", order=1, x=3\n    wait frames=1\n    layer path=\"a\", visible=1, "
        "x=3\n"
        "    wait frames=1\n    layer path=\"a\", visible=0\n",
        2);
    // The second frame ran the unchanged values: nothing dirty.
    EXPECT_EQ(run.layers.displayedSet(0)->name(), "W0");
    EXPECT_EQ(layer_of(*run.layers.displayedSet(0))->previousUpdateCount, 0);
    run.frame();
    EXPECT_GT(layer_of(*run.layers.displayedSet(0))->previousUpdateCount, 0);
    EXPECT_FALSE(run.layer("W0/a")->visible);
}

}  // namespace
}  // namespace qalen::graphics

namespace qalen::graphics {
namespace {

// `missing` starts as "x" and `gone` as 5, so the tests can see that a missing or deleted layer
// writes an empty value rather than leaving the variable alone.
TEST(LayerQuery, PropertiesChildrenPointsAndEdges) {
    constexpr const char* kVariables =
        "var int found @1000\nvar int again @1001\nvar int none @1002\nvar int top @1003\nvar int left "
        "@1004\n"
        "var text missing @1005 = \"x\"\nvar text name @1006\nvar int isset @1007\nvar int point @1008\n"
        "var int count @1009\nvar int opacity @1010\nvar int gone @1011 = 5\n";
    LayerRun run(
        "    layer path=\"s/\", width=8, height=8, order=1\n"
        "    layer path=\"s/a\", file=\"x\", order=1, user1=7, opacity=99\n"
        "    layer path=\"s/b\", file=\"x\", order=2, user1=5\n"
        "    layer path=\"s/c\", file=\"x\", order=3, user1=7, x=10, y=20\n"
        "    layerinfo path=\"s/\", findchild, user1=7, result=found\n"
        "    layerinfo path=\"s/\", findchild, user1=7, position=2, result=again\n"
        "    layerinfo path=\"s/\", findchild, user1=9, result=none\n"
        "    layerinfo path=\"s/\", children, result=count\n"
        "    layerinfo path=\"s/\", childname, position=2, result=name\n"
        "    layerinfo path=\"s/\", childisset, position=3, result=isset\n"
        "    layerinfo path=\"nothing\", opacity, result=missing\n"
        "    layerinfo path=\"s/a\", opacity, result=opacity\n"
        "    layerinfo path=\"s/c\", edge, px=2, result=top\n"
        "    layerinfo path=\"s/c\", edge, px=3, py=255, result=left\n"
        "    layerinfo path=\"s/c\", windowcolor=1, px=13, py=21, result=point\n"
        "    layerdelete path=\"s/b\"\n"
        "    layerdelete path=\"nothing\"\n"
        "    layerinfo path=\"s/b\", exists, result=gone\n",
        1, kVariables);
    EXPECT_TRUE(run.codes().empty());
    const auto at = [&](std::uint32_t n) { return run.rig.integer(n); };
    EXPECT_EQ(at(1000), 1);  // c, drawn in front, is position 1
    // Positions count from the front: c is 1, b is 2 and a is 3, so searching from position 2
    // skips c and finds a.
    EXPECT_EQ(at(1001), 3);  // from position 2: a
    EXPECT_EQ(at(1002), -1);
    EXPECT_EQ(at(1009), 3);
    EXPECT_EQ(run.rig.valueOf({1006, 0, {}}), test::ScriptValue(std::string("b")));
    // Position 3 is a, an image layer, so childisset gives 0.
    EXPECT_EQ(at(1007), 0);
    // A query on a layer that does not exist writes empty text and reports no error. `layerdelete`
    // on a missing path likewise reports nothing.
    EXPECT_EQ(run.rig.valueOf({1005, 0, {}}), test::ScriptValue(std::string("")));
    EXPECT_EQ(at(1010), 99);
    // The loader's pictures (100 x 50) are opaque everywhere: the last row with alpha above 0 is 49, and no
    // alpha lies above 255.
    EXPECT_EQ(at(1003), 49);
    EXPECT_EQ(at(1004), -1);
    // (13, 21) in the window is (3, 1) of c at (10, 20) in s at (0, 0): 0xFF000000 + 3 + 256.
    EXPECT_EQ(at(1008), 3 + 256);
    EXPECT_EQ(at(1011), 0);  // deleted: the empty value
    EXPECT_EQ(run.node("W0/s/b"), nullptr);
    EXPECT_NE(run.node("W0/s/a"), nullptr);
}

// keep shares the record of s/in/a. Deleting s removes s, s/in and s/in/a from the tree, but the
// record lives on through keep. The `color` query gives px without py and is the one error,
// 101295.
TEST(LayerQuery, APointOfTheLayerNeedsBothCoordinatesAndDeletingASetTakesItsContents) {
    LayerRun run(
        "    layer path=\"s/\", width=8, height=8, order=1\n"
        "    layer path=\"s/in/\", width=4, height=4, order=1\n"
        "    layer path=\"s/in/a\", file=\"x\", order=1\n"
        "    layer path=\"keep\", share=\"s/in/a\", order=2\n"
        "    layerdelete path=\"s/\"\n"
        "    layerinfo path=\"keep\", color, px=1\n",
        1, "var int v @1000\n");
    EXPECT_EQ(run.codes(), std::vector<int>{101295});
    EXPECT_EQ(run.node("W0/s", true), nullptr);
    EXPECT_EQ(run.node("W0/s/in/a"), nullptr);
    ASSERT_NE(run.layer("W0/keep"), nullptr);
    EXPECT_EQ(run.layer("W0/keep")->width, 100);  // the shared picture stays with the node left
}

}  // namespace
}  // namespace qalen::graphics

namespace qalen::graphics {
namespace {

// Each row runs in a fresh script. The missing layer must give 0 for every selector, overwriting
// the 77 that `none` starts with.
TEST(LayerQuery, EverySelectorOnAnExistingAndAMissingLayer) {
    struct Row {
        const char* selector;
        std::int64_t expected;
    };
    // The layer: x 5, y 6, order 7, opacity 100, mask level 30, softness 40, blend 2, 100 x 50, user values 8
    // and 9; its pixel at (3, 1) is 0xFF000000 + 3 + 256.
    const Row rows[] = {
        {"exists", 1},
        {"visible", 1},
        {"opacity", 100},
        {"masklevel", 30},
        {"masksoftness", 40},
        {"x", 5},
        {"y", 6},
        {"order", 7},
        {"blend", 2},
        {"width", 100},
        {"height", 50},
        {"zoomx", 10000},
        {"zoomy", 10000},
        {"pluginx", 0},
        {"pluginy", 0},
        {"value39", 0},
        {"gpumode", 0},
        {"user1", 8},
        {"user2", 9},
        {"mask", 0},
        {"color, px=3, py=1", 3 + 256},
        {"windowpixel=1, px=8, py=7", static_cast<std::int32_t>(0xFF000103)},
        {"windowalpha=1, px=8, py=7", 255},
        {"windowcolor=1, px=4, py=6", -1},
        {"edge, px=4", 99},
        {"", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.selector);
        // A non-empty selector gets ", " appended so that "result=" follows it. An empty one
        // leaves just "result=".
        const std::string selector = *row.selector ? std::string(row.selector) + ", " : std::string();
        LayerRun run(
            "    layer path=\"a\", file=\"x\", order=7, x=5, y=6, opacity=100, masklevel=30, "
            "masksoftness=40, blend=2, user1=8, user2=9\n"
            "    layerinfo path=\"a\", " +
                selector +
                "result=found\n"
                "    layerinfo path=\"missing\", " +
                selector + "result=none\n",
            1, "var int found @1000\nvar int none @1001 = 77\n");
        EXPECT_TRUE(run.codes().empty());
        EXPECT_EQ(run.rig.integer(1000), row.expected);
        EXPECT_EQ(run.rig.integer(1001), 0);
    }
}

// s has zero size at (4, 4), and in is 16 x 16 at (2, 2) inside it. The 100 x 50 picture therefore
// shows only in window pixels 6 to 21, where in clips it.
TEST(LayerDelete, DeletingANestedSetRepaintsWhereItsLayersWere) {
    LayerRun run(
        "    layer path=\"s/\", width=0, height=0, order=1, x=4, y=4\n"
        "    layer path=\"s/in/\", width=16, height=16, order=1, x=2, y=2\n"
        "    layer path=\"s/in/a\", file=\"x\", order=1\n"
        "    wait frames=1\n"
        "    layerdelete path=\"s/\"\n");
    const LayerRecord& main = *layer_of(*run.layers.displayedSet(0));
    EXPECT_EQ(main.ownBuffer.row(6)[6], 0xFF000000u);  // the picture's first pixel at 4 + 2
    run.frame();
    EXPECT_EQ(run.node("W0/s", true), nullptr);
    EXPECT_EQ(main.ownBuffer.row(6)[6], 0u);
    // (21, 21) is the last pixel in's clip let through, 4 + 2 + 15.
    EXPECT_EQ(main.ownBuffer.row(21)[21], 0u);
}

}  // namespace
}  // namespace qalen::graphics

namespace qalen::graphics {
namespace {

// The animation players never exist here: the command checks its arguments and changes nothing, and a layer
// that does not exist is not an error.
TEST(AnimationCommand, WithoutPlayersItOnlyChecksItsArguments) {
    // `done = 1` comes after both emote lines, so finding 1 at address 1000 shows that neither
    // line stopped the script.
    LayerRun run(
        "    layer path=\"a\", file=\"x\", order=1\n"
        "    emote layer=\"a\", setting1=5000, operation=1, motion=\"walk\", mode=1\n"
        "    emote layer=\"missing\", single=1\n"
        "    done = 1\n",
        1, "var int done @1000\n");
    EXPECT_TRUE(run.codes().empty());
    EXPECT_EQ(run.rig.integer(1000), 1);
}

}  // namespace
}  // namespace qalen::graphics
