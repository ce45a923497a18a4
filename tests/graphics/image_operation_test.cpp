// The image operation command as a plain function of a request on a layer service: which operation runs,
// every numbered error, where results go, the text selectors through a stand-in of the text subsystem, and
// the operations between layers. The command's handler in an assembled script at the end.
#include "graphics/image_operation.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/error_codes.hpp"
#include "base/hash.hpp"
#include "base/show_message.hpp"
#include "graphics/image_operation_command.hpp"
#include "graphics/image_operation_selection.hpp"
#include "graphics/layer_commands.hpp"
#include "layer_scene.hpp"
#include "script/assembled_script_fixture.hpp"

namespace qalen::graphics {
namespace {

using testing::LayerScene;

// What the text selectors asked of the text subsystem.
class StandInTextDrawing : public TextDrawing {
  public:
    void selectFontSlot(std::int64_t slot) override { calls.push_back("slot " + std::to_string(slot)); }
    // Records the call and sets the pixel at (x, y) to white, so the tests can see which layer and
    // position the text reached. It always returns 0.
    int drawText(LayerRecord& layer, std::string_view text, std::int64_t x, std::int64_t y,
                 std::int64_t bold) override {
        calls.push_back("text " + std::string(text) + " " + std::to_string(x) + "," + std::to_string(y) +
                        " bold " + std::to_string(bold));
        layer.ownBuffer.row(y)[x] = 0xFFFFFFFFu;
        return 0;
    }
    std::vector<std::string> calls;
};

std::uint32_t gradient(int x, int y) {
    // Opaque, with x * 16 + y in the green byte and blue fixed at 0x40. For example, (2, 1) gives
    // 0xFF002140. Each pixel differs while x * 16 + y stays below 256; the largest on the 8×6
    // picture is 117.
    return 0xFF000000u | static_cast<std::uint32_t>(x * 16 + y) << 8 | 0x40u;
}

class ImageOperationTest : public ::testing::Test {
  protected:
    // Every test starts from an 8×6 "pic" at (0, 0).
    ImageOperationTest() { scene.addImage("pic", 0, 0, 8, 6, gradient); }

    // Runs the command with the numeric arguments `numbers` (id -> value) on source "pic".
    int run(const std::map<int, std::int64_t>& numbers, std::vector<std::string> destinations = {},
            std::optional<std::string> text = std::nullopt, std::string source = "pic") {
        ImageOperationRequest request;
        request.commandName = "image";
        request.source = source;
        // The i-th destination name fills destination slot i.
        for (std::size_t i = 0; i < destinations.size(); ++i) request.destinations[i] = destinations[i];
        request.text = text;
        for (const auto& [id, value] : numbers) request.numbers[static_cast<std::size_t>(id)] = value;
        // withText = false passes a null text subsystem.
        ImageOperationContext context{scene.errors, scene.messages, random, withText ? &textDrawing : nullptr,
                                      0};
        // The command returns 0 on success and −1 on an error.
        return run_image_operation(scene.layers, context, request);
    }
    LayerRecord* layer(const std::string& name) {
        // Layers live under "W0/" in the tree; a name that is not found gives nullptr.
        ObjectNode* node = scene.layers.tree().find_node("W0/" + name, false);
        return node ? layer_of(*node) : nullptr;
    }
    std::uint32_t crcOf(const std::string& name) {
        const LayerRecord& r = *layer(name);
        return crc32(r.ownBuffer.data(), r.ownBuffer.pixelCount() * 4);
    }

    LayerScene scene;
    CRuntimeRandom random;
    StandInTextDrawing textDrawing;
    bool withText = true;
};

TEST(ImageOperationSelection, FirstSelectorInTheTableOrderWins) {
    using namespace image_selector;
    struct Case {
        std::vector<int> present;
        int expected;  // 0: none
    };
    const Case cases[] = {
        {{kNegative, kSwirl}, kSwirl},           // 62 comes before 57
        {{kCompose, kBrightness}, kBrightness},  // the per-pixel operations come before the placed ones
        {{kFontSlot, kDrawText}, kDrawText},     // the font slot never ends the search
        {{kFontSlot}, 0},
        {{kGpuRender, kExchange, kCopy}, kCopy},
        {{kRamp, kResizeNearest}, kResizeNearest},
        {{kTrim, kMargins}, kTrim},
        {{}, 0},
    };
    for (const Case& c : cases) {
        // The predicate reports whether selector `id` was given.
        const ImageSelection* s = select_image_operation(
            [&c](int id) { return std::find(c.present.begin(), c.present.end(), id) != c.present.end(); });
        EXPECT_EQ(s ? s->selector : 0, c.expected);
    }
    // Every selector 24..70 has its row.
    std::vector<int> seen;
    for (const ImageSelection& s : image_selections()) seen.push_back(s.selector);
    std::sort(seen.begin(), seen.end());
    // After sorting, position i must hold 24 + i, so a missing or doubled selector in 24..70
    // shifts the rest and fails.
    for (int id = 24; id <= 70; ++id) EXPECT_EQ(seen[static_cast<std::size_t>(id - 24)], id);
}

TEST_F(ImageOperationTest, EveryNumberedError) {
    scene.addImage("other", 0, 0, 2, 2, gradient);
    struct Case {
        const char* what;
        std::map<int, std::int64_t> numbers;
        std::vector<std::string> destinations;
        int code;
        std::vector<ErrorArg> args;
    };
    const std::vector<Case> cases = {
        {"brightness above 256",
         {{42, 1}, {9, 257}},
         {},
         error_code::kArgumentOutOfRange,
         {std::string("image"), std::string("value"), std::int64_t{257}, std::int64_t{0}, std::int64_t{256}}},
        {"negative blur radius",
         {{47, 1}, {9, -1}},
         {},
         error_code::kArgumentOutOfRange,
         {std::string("image"), std::string("value"), std::int64_t{-1}, std::int64_t{0}, std::int64_t{256}}},
        {"trim flags above 15", {{40, 1}, {9, 16}}, {}, error_code::kArgumentOutOfRange, {}},
        {"flip with 2", {{44, 1}, {9, 2}}, {}, error_code::kArgumentOutOfRange, {}},
        {"resize to 0",
         {{24, 1}, {16, 0}, {17, 5}},
         {},
         error_code::kArgumentOutOfRange,
         {std::string("image"), std::string("width"), std::int64_t{0}, std::int64_t{1}, std::int64_t{8192}}},
        {"resize to 8193 in 1/100",
         {{24, 1}, {16, 4}, {22, 819300}, {17, 4}},
         {},
         error_code::kArgumentOutOfRange,
         {}},
        {"rotation with a rectangle",
         {{29, 1}, {12, 0}},
         {},
         error_code::kRotationRectangle,
         {std::string("image")}},
        {"mosaic with a rectangle", {{46, 1}, {15, 2}}, {}, error_code::kMosaicRectangle, {}},
        {"shuffle with a rectangle", {{53, 1}, {13, 2}}, {}, error_code::kNoiseRectangle, {}},
        {"exchange with a rectangle", {{67, 1}, {14, 2}}, {"other"}, error_code::kExchangeRectangle, {}},
        {"compose without destination", {{34, 1}}, {}, error_code::kNeedsDestination, {}},
        {"cross-fade without second destination", {{36, 1}}, {"other"}, error_code::kNeedsDestination, {}},
        {"copy without destination", {{66, 1}}, {}, error_code::kCopyNeedsDestination, {}},
        {"exchange without destination", {{68, 1}}, {}, error_code::kExchangeNeedsDestination, {}},
        {"destination is a set",
         {{57, 1}},
         {"folder/"},
         error_code::kDestinationIsSet,
         {std::string("image"), std::string("folder/")}},
        {"font slot 8", {{63, 8}}, {}, error_code::kArgumentOutOfRange, {}},
    };
    // Each case must return −1 with exactly one code. Arguments are compared only where the case
    // lists them. For example, 819300 hundredths is 8193, one above the 8192 limit.
    for (const Case& c : cases) {
        scene.errors.reports.clear();
        EXPECT_EQ(run(c.numbers, c.destinations), -1) << c.what;
        ASSERT_EQ(scene.errors.codes(), std::vector<int>{c.code}) << c.what;
        if (!c.args.empty()) {
            EXPECT_EQ(scene.errors.reports[0].args, c.args) << c.what;
        }
    }
    // The layer itself was never touched.
    EXPECT_EQ(layer("pic")->width, 8);
    EXPECT_EQ(layer("pic")->ownBuffer.row(5)[7], gradient(7, 5));
}

TEST_F(ImageOperationTest, MissingSourceOrEmptyRectangleDoesNothing) {
    // A missing source returns 0, and no destination is created.
    EXPECT_EQ(run({{57, 1}}, {"made"}, std::nullopt, "nothing"), 0);
    EXPECT_EQ(scene.layers.tree().find_node("W0/made", false), nullptr);
    // Limited to the layer, left 20 becomes 7 and right -3 becomes 0: the sides crossed.
    EXPECT_EQ(run({{57, 1}, {12, 20}, {14, -3}}), 0);
    // The crossed rectangle left the source as it was, without any report.
    EXPECT_EQ(layer("pic")->width, 8);
    EXPECT_TRUE(scene.errors.reports.empty());
}

TEST_F(ImageOperationTest, ResultsReplaceTheSourceOrGoToTheDestination) {
    // Without a destination the source is cut to the rectangle.
    EXPECT_EQ(run({{57, 1}, {12, 2}, {13, 1}, {14, 5}, {15, 3}}), 0);
    LayerRecord& pic = *layer("pic");
    EXPECT_EQ(pic.width, 4);
    EXPECT_EQ(pic.height, 3);
    EXPECT_EQ(pic.loadedWidth, 4);
    EXPECT_EQ(pic.ownBuffer.row(0)[0], gradient(2, 1) ^ 0x00FFFFFFu);

    // A destination is made (order 1) with the rectangle's size and the source's alpha flag; the source
    // stays.
    scene.addImage("alpha", 0, 0, 6, 4, gradient, true);
    // Left 1 to right 3 gives width 3. Top and bottom are not given, so the full height of 4 is
    // kept.
    EXPECT_EQ(run({{48, 1}, {9, 2}, {12, 1}, {14, 3}}, {"blurred"}, std::nullopt, "alpha"), 0);
    const ObjectNode* made = scene.layers.tree().find_node("W0/blurred", false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->order(), 1);
    EXPECT_EQ(layer("blurred")->width, 3);
    EXPECT_EQ(layer("blurred")->height, 4);
    EXPECT_TRUE(layer("blurred")->hasAlpha);
    EXPECT_EQ(layer("alpha")->width, 6);

    // Fills and the threshold work on the whole source in place, or on a whole copy for the destination.
    scene.addImage("full", 0, 0, 5, 5, gradient);
    // The fill covers the rectangle (1, 1)..(2, 2) as opaque 0xFF123456. The layer keeps its 5×5
    // size, and (0, 0) is left as it was.
    EXPECT_EQ(run({{58, 1}, {9, 0x123456}, {12, 1}, {13, 1}, {14, 2}, {15, 2}}, {}, std::nullopt, "full"), 0);
    EXPECT_EQ(layer("full")->width, 5);
    EXPECT_EQ(layer("full")->ownBuffer.row(1)[1], 0xFF123456u);
    EXPECT_EQ(layer("full")->ownBuffer.row(0)[0], gradient(0, 0));
    // A threshold of 0 turns every pixel white, and the destination gets the whole 5×5 picture.
    EXPECT_EQ(run({{43, 1}, {9, 0}}, {"white"}, std::nullopt, "full"), 0);
    EXPECT_EQ(layer("white")->width, 5);
    EXPECT_EQ(layer("white")->ownBuffer.row(4)[4], 0xFFFFFFFFu);
}

TEST_F(ImageOperationTest, AlphaFlagsOfFillsAndTheRamp) {
    struct Case {
        std::map<int, std::int64_t> numbers;
        bool destination;
        bool hasAlpha;  // of the layer that received the result
    };
    const Case cases[] = {
        {{{59, 1}, {9, 255}}, false, false},          // opaque alpha over all of it
        {{{59, 1}, {9, 128}}, false, true},           // translucent
        {{{59, 1}, {9, 255}, {14, 3}}, false, true},  // a smaller rectangle
        {{{60, 1}, {9, 0xFF000000}}, false, false},
        {{{60, 1}, {9, 0x7F000000}}, true, true},
        {{{58, 1}, {9, 0}}, true, false},         // the source's flag
        {{{58, 1}, {9, 0}, {5, 2}}, true, true},  // a destination numbered above 1
        {{{61, 1}, {9, 2}, {10, 5}}, false, true},
    };
    for (const Case& c : cases) {
        // "f" is recreated for each case and removed afterwards, together with "g", so each case
        // starts from the same state.
        scene.addImage("f", 0, 0, 8, 6, gradient);
        const int result =
            c.destination ? run(c.numbers, {"g"}, std::nullopt, "f") : run(c.numbers, {}, std::nullopt, "f");
        EXPECT_EQ(result, 0);
        EXPECT_EQ(layer(c.destination ? "g" : "f")->hasAlpha, c.hasAlpha);
        if (c.destination) {
            // Writing to a destination leaves the source's flag alone.
            EXPECT_FALSE(layer("f")->hasAlpha);
        }
        scene.layers.tree().remove_node(*scene.layers.tree().find_node("W0/f", false));
        if (ObjectNode* g = scene.layers.tree().find_node("W0/g", false)) scene.layers.tree().remove_node(*g);
    }
}

TEST_F(ImageOperationTest, TextSelectorsReachTheTextSubsystem) {
    // The position (50, −4) is limited to the 8×6 layer, giving (7, 0). The bold value comes from
    // number 9.
    EXPECT_EQ(run({{63, 3}, {64, 1}, {12, 50}, {13, -4}, {9, 2}}, {}, std::string("ab")), 0);
    EXPECT_EQ(textDrawing.calls, (std::vector<std::string>{"slot 3", "text ab 7,0 bold 2"}));
    EXPECT_EQ(layer("pic")->ownBuffer.row(0)[7], 0xFFFFFFFFu);
    textDrawing.calls.clear();
    // Without text this returns −1, yet it makes no report (checked at the end) and no call.
    EXPECT_EQ(run({{64, 1}}), -1);  // no text
    EXPECT_EQ(run({}), 0);          // no selector: slot 0
    EXPECT_EQ(run({{63, 5}}), 0);   // the slot alone
    // A missing source returns 0 before any slot or text call.
    EXPECT_EQ(run({{64, 1}}, {}, std::string("x"), "missing"), 0);
    // Only the runs at 970 and 971 reached the text subsystem.
    EXPECT_EQ(textDrawing.calls, (std::vector<std::string>{"slot 0", "slot 5"}));
    withText = false;
    // Without a text subsystem, the draw is skipped silently.
    EXPECT_EQ(run({{64, 1}}, {}, std::string("x")), 0);
    EXPECT_TRUE(scene.errors.reports.empty());
}

TEST_F(ImageOperationTest, ResizeRotationTrimAndMargins) {
    // Nearest to 16 x 12: each source pixel twice in each direction.
    EXPECT_EQ(run({{24, 1}, {16, 16}, {17, 12}}, {"big"}), 0);
    EXPECT_EQ(layer("big")->width, 16);
    // The last pixel (15, 11) comes from source pixel (7, 5).
    EXPECT_EQ(layer("big")->ownBuffer.row(11)[15], gradient(7, 5));
    // The same size again is written into the destination's own buffer.
    const std::uint32_t* buffer = layer("big")->ownBuffer.data();
    EXPECT_EQ(run({{25, 1}, {16, 16}, {17, 12}}, {"big"}), 0);
    EXPECT_EQ(layer("big")->ownBuffer.data(), buffer);
    // Selector 25 with another value names no filter.
    EXPECT_EQ(run({{25, 2}, {16, 3}, {17, 3}}, {"big"}), 0);
    EXPECT_EQ(layer("big")->width, 16);

    // Turning by 45 degrees leaves the corners transparent, so the result is flagged with alpha
    // and its (0, 0) is 0.
    EXPECT_EQ(run({{30, 1}, {9, 45}}, {"turned"}), 0);
    EXPECT_TRUE(layer("turned")->hasAlpha);
    EXPECT_EQ(layer("turned")->ownBuffer.row(0)[0], 0u);
    EXPECT_EQ(run({{29, 1}, {9, -180}}, {"half"}), 0);
    EXPECT_FALSE(layer("half")->hasAlpha);
    // A half turn keeps the 8×6 size and stays opaque; the top-left pixel takes the source's
    // bottom-right (7, 5).
    EXPECT_EQ(layer("half")->ownBuffer.row(0)[0], gradient(7, 5));

    scene.addImage(
        "sprite", 0, 0, 6, 5, [](int x, int y) { return x == 3 && y == 2 ? 0x700000FFu : 0u; }, true);
    // Only (3, 2) has non-zero alpha, so trimming all four sides leaves a 1×1 picture.
    EXPECT_EQ(run({{40, 1}, {9, 15}}, {"dot"}, std::nullopt, "sprite"), 0);
    EXPECT_EQ(layer("dot")->width, 1);
    EXPECT_EQ(layer("dot")->ownBuffer.row(0)[0], 0x700000FFu);
    // With threshold 0x7F, the single pixel's alpha of 0x70 counts as empty, so nothing is kept.
    EXPECT_EQ(run({{40, 1}, {9, 15}, {10, 0x7F}}, {"none"}, std::nullopt, "sprite"),
              0);  // no alpha above 0x7F
    EXPECT_EQ(layer("none")->ownBuffer.data(), nullptr);

    // Left 2 and top 1 give 8 + 2 = 10 by 6 + 1 = 7. The added margin is transparent 0x00808080,
    // and source pixel (0, 0) lands at (2, 1).
    EXPECT_EQ(run({{41, 1}, {12, 2}, {13, 1}, {14, 0}, {15, 0}}, {"framed"}), 0);
    EXPECT_EQ(layer("framed")->width, 10);
    EXPECT_EQ(layer("framed")->height, 7);
    EXPECT_TRUE(layer("framed")->hasAlpha);
    EXPECT_EQ(layer("framed")->ownBuffer.row(0)[0], 0x00808080u);
    EXPECT_EQ(layer("framed")->ownBuffer.row(1)[2], gradient(0, 0));
    // A left margin of −10 would make the width 8 − 10 = −2. It is refused with a direct message,
    // not an error report.
    EXPECT_EQ(run({{41, 1}, {12, -10}, {14, 0}}), -1);
    ASSERT_EQ(scene.messages.messages.size(), 1u);
    EXPECT_EQ(scene.messages.messages[0].text, builtInText(kInvalidResizedSizeText));
}

TEST_F(ImageOperationTest, CopiesCombinationsAndExchange) {
    LayerRecord& pic = *layer("pic");
    pic.opacity = 100;
    pic.blendMode = 3;
    pic.x = 5;
    // Left 1 to right 2 gives a copy 2 pixels wide.
    EXPECT_EQ(run({{65, 1}, {12, 1}, {14, 2}}, {"copy"}), 0);
    EXPECT_EQ(layer("copy")->width, 2);
    EXPECT_EQ(layer("copy")->opacity, 100);
    EXPECT_EQ(layer("copy")->blendMode, 3);
    EXPECT_EQ(layer("copy")->x, 0);  // the place is not a display property
    EXPECT_EQ(run({{66, 1}}, {"plain"}), 0);
    // The plain copy takes the default opacity of 256, not the source's 100.
    EXPECT_EQ(layer("plain")->opacity, 256);

    scene.addSolid("under", 0, 0, 4, 4, 0xFF000000u);
    pic.opacity = 256;
    // pic is placed at (2, 3) on the 4×4 black layer. Its top-left pixel lands at (2, 3), and (2,
    // 2) stays black.
    EXPECT_EQ(run({{34, 1}, {12, 2}, {13, 3}}, {"under"}), 0);
    EXPECT_TRUE(layer("under")->hasAlpha);
    EXPECT_EQ(layer("under")->ownBuffer.row(3)[2], gradient(0, 0));
    EXPECT_EQ(layer("under")->ownBuffer.row(2)[2], 0xFF000000u);
    // A cross-fade value of 255 gives the faded result the first layer's pixel at (0, 0).
    EXPECT_EQ(run({{36, 1}, {9, 255}}, {"under", "faded"}), 0);
    EXPECT_EQ(layer("faded")->ownBuffer.row(0)[0], gradient(0, 0));
    EXPECT_EQ(run({{37, 1}}, {"under"}), 0);

    // Exchange: each is found under the other's name, at the other's place and order.
    scene.addSolid("a", 10, 20, 2, 2, 0xFF111111u, false, 4);
    scene.addSolid("b", 30, 40, 3, 3, 0xFF222222u, false, 9);
    // The pixels swap, while names, places and orders stay. "b" keeps (30, 40) and order 9 but now
    // shows a's colour.
    EXPECT_EQ(run({{67, 1}}, {"b"}, std::nullopt, "a"), 0);
    LayerRecord* nowB = layer("b");
    EXPECT_EQ(nowB->ownBuffer.row(0)[0], 0xFF111111u);
    EXPECT_EQ(nowB->x, 30);
    EXPECT_EQ(scene.layers.tree().find_node("W0/b", false)->order(), 9);
    EXPECT_EQ(layer("a")->ownBuffer.row(0)[0], 0xFF222222u);
    EXPECT_TRUE(scene.frame());
    // After a frame, the cached composition must match a composition built from nothing.
    EXPECT_EQ(scene.canvas(), testing::render_from_scratch(scene.layers, scene.main()));
    // With the display properties: back again, and the opacity stays with the name and place.
    layer("a")->opacity = 50;
    EXPECT_EQ(run({{68, 1}}, {"b"}, std::nullopt, "a"), 0);
    EXPECT_EQ(layer("a")->ownBuffer.row(0)[0], 0xFF111111u);
    EXPECT_EQ(layer("a")->opacity, 50);
    EXPECT_EQ(layer("b")->opacity, 256);
    EXPECT_EQ(layer("b")->x, 30);
    EXPECT_TRUE(scene.frame());
    EXPECT_EQ(scene.canvas(), testing::render_from_scratch(scene.layers, scene.main()));
}

// A 4×4 set; the solid at (1, 1) inside it becomes visible in the composed snapshot.
TEST_F(ImageOperationTest, ASetSourceIsComposedFirst) {
    ObjectNode* set = scene.layers.create_layer_set("W0/group", 4, 4, 2);
    ASSERT_NE(set, nullptr);
    scene.addSolid("group/inside", 1, 1, 2, 2, 0xFF00FF00u);
    EXPECT_EQ(run({{66, 1}}, {"snapshot"}, std::nullopt, "group/"), 0);
    EXPECT_EQ(layer("snapshot")->width, 4);
    EXPECT_EQ(layer("snapshot")->ownBuffer.row(1)[1], 0xFF00FF00u);
}

TEST_F(ImageOperationTest, ExtremeArgumentsStayDefined) {
    // The extreme values must only ever produce 0 or −1. The sanitizer build catches any overflow
    // or any access out of bounds along the way.
    constexpr std::int64_t kHuge = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kLow = std::numeric_limits<std::int64_t>::min();
    scene.addSolid("under", 0, 0, 4, 4, 0xFF000000u);
    const std::vector<std::pair<std::map<int, std::int64_t>, std::vector<std::string>>> cases = {
        {{{24, 1}, {16, 4}, {17, 4}, {18, kLow}, {20, kHuge}, {12, kHuge}}, {"r"}},
        {{{28, 1}, {16, 3}, {17, 3}, {18, kHuge}, {19, kLow}}, {"r"}},
        {{{26, 1}, {16, 3}, {17, 3}, {14, kHuge}, {15, kHuge}}, {"r"}},
        {{{24, 1}, {16, kHuge}, {17, 3}}, {"r"}},
        {{{34, 1}, {12, kLow}, {13, kHuge}}, {"under"}},
        {{{54, 1}, {9, kHuge}, {10, kLow}}, {}},
        {{{56, 1}, {9, kLow}, {10, kHuge}}, {}},
        {{{62, 1}, {9, kLow}}, {}},
        {{{41, 1}, {12, kHuge}, {14, kHuge}}, {}},
        {{{61, 1}, {9, kLow}, {10, kHuge}}, {}},
        {{{60, 1}, {9, kLow}}, {}},
    };
    for (const auto& [numbers, destinations] : cases) {
        const int result = run(numbers, destinations);
        EXPECT_TRUE(result == 0 || result == -1);
    }
}

// The handler in a script: arguments by name, the layer service and the generator from the services.
TEST(ImageOperationCommand, RunsFromAScript) {
    test::AssembledScriptRig rig;
    qalen::testing::RecordingMessageSink messages;
    LayerService layers{rig.errors, messages};
    CRuntimeRandom random;
    layers.startWorkers(1);
    layers.createMainSet(16, 16);
    // The first line inverts columns 1..2 into "out", which gets number 2 and so the node name
    // "out.2". The second line's brightness value of 300 is above 256.
    ASSERT_TRUE(rig.assemble(test::AssembledScript{"", "    wait frames=1000\n"}.sourceOf(
        "    image source=\"pic\", dest1=\"out\", dest1number=2, negative=1, left=1, right=2\n"
        "    image source=\"pic\", brightness=1, value=300\n")));
    installLayerCommands(rig.machine.commands, rig.machine.services, layers);
    installImageOperationCommand(rig.machine.commands, rig.machine.services, random);
    // The picture is added after assembly but before the script is loaded.
    testing::add_image_layer(layers, "pic", 0, 0, 4, 4, gradient);
    ASSERT_TRUE(rig.loadAssembled());
    // One frame runs both command lines.
    rig.frame();
    const ObjectNode* out = layers.tree().find_node("W0/out.2", false);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(layer_of(*out)->width, 2);
    EXPECT_EQ(layer_of(*out)->ownBuffer.row(0)[0], gradient(1, 0) ^ 0x00FFFFFFu);
    // Only the out-of-range brightness is reported; the first line succeeded.
    ASSERT_EQ(rig.errors.errors.size(), 1u);
    EXPECT_EQ(rig.errors.errors[0].code, error_code::kArgumentOutOfRange);
}

}  // namespace
}  // namespace qalen::graphics
