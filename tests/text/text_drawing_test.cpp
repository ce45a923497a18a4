// The image command's text selectors reach the text subsystem through graphics::TextDrawing.
#include <gtest/gtest.h>

#include "graphics/layer_record.hpp"
#include "text/text_script_rig.hpp"

namespace qalen::test {
namespace {

TEST(TextDrawing, TheInstallerProvidesTheServiceThatDrawsIntoALayer) {
    TextScriptRig r;
    graphics::TextDrawing* drawing = r.rig.machine.services.find<graphics::TextDrawing>();
    ASSERT_EQ(drawing, &r.text);

    graphics::LayerRecord layer;
    layer.replacePixels(pictureOf(40, 12, 0));
    layer.width = 40;
    layer.height = 12;
    r.text.fonts().settings(2).size = r.text.fonts().settings(2).cellHeight = 8;
    r.text.fonts().settings(2).colour1 = r.text.fonts().settings(2).colour2 = 0x00FF00;
    r.text.fonts().settings(2).antialias = 0;
    r.rasterizer->paint = [](std::uint16_t, int, text::InkBitmap& ink) { ink.set_ink(0, 0); };
    drawing->selectFontSlot(2);
    EXPECT_EQ(drawing->drawText(layer, cp("aあb"), 1, 2, 0), 0);
    // Fixed pitch: "a" at x 1, "あ" at 5, "b" at 13; one-bit ink only at each cell's top-left corner, the
    // rest of each cell opaque black (replace mode without anti-aliasing), the pixels around the cells
    // untouched.
    for (int x : {1, 5, 13}) EXPECT_EQ(layer.ownBuffer.row(2)[x], 0xFF00FF00u) << x;
    EXPECT_EQ(layer.ownBuffer.row(3)[2], 0xFF000000u);
    EXPECT_EQ(layer.ownBuffer.row(2)[0], 0u);
    EXPECT_EQ(layer.ownBuffer.row(2)[21], 0u);
    EXPECT_TRUE(layer.hasAlpha);
    EXPECT_EQ(r.text.fonts().current_slot(), 0);

    graphics::LayerRecord empty;  // a layer without pixels takes nothing
    drawing->selectFontSlot(1);
    EXPECT_EQ(drawing->drawText(empty, "abc", 0, 0, 0), 0);
    EXPECT_EQ(r.text.fonts().current_slot(), 0);
}

}  // namespace
}  // namespace qalen::test
