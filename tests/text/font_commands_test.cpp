// The font settings and font query commands in assembled scripts.
#include <gtest/gtest.h>

#include "text/text_script_rig.hpp"

namespace qalen::test {
namespace {

constexpr std::uint32_t I = 1000, T = 1001;

// One script case: the lines to assemble, the variable values expected after one frame, the error
// codes expected in order, and an optional extra check on the rig.
struct FontCase {
    const char* what;
    std::string body;
    std::vector<VariableCheck> checks = {};
    std::vector<int> errors = {};
    std::function<void(TextScriptRig&)> after = {};
};

// Each case gets a fresh rig, so no font state carries from one case to the next, and its script
// runs for a single frame before any check.
void runFontCases(const std::vector<FontCase>& cases) {
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.what);
        TextScriptRig r;
        ASSERT_TRUE(r.load(c.body));
        r.rig.frame();
        r.rig.expectValues(c.checks);
        EXPECT_EQ(r.rig.errors.codes(), c.errors);
        // Whatever slot a command addressed, slot 0 must be current again once the frame has run.
        EXPECT_EQ(r.text.fonts().current_slot(), 0) << "slot 0 is current after every command";
        if (c.after) c.after(r);
    }
}

// A command on another slot changes only that slot, and fontinfo reads slot 0's mirror. Arithmetic
// assignments are clamped to each setting's range: 200 + 100 gives size 256, and 0x10 - 0xFFFFFF
// gives colour 0.
TEST(FontCommands, SettingsApplyToTheAddressedSlotAndMirrorSlotZero) {
    runFontCases({
        {"another slot leaves the mirror alone",
         "font slot=3, size=32\n fontinfo size, result=i",
         {{I, 0, 20}},
         {},
         [](TextScriptRig& r) { EXPECT_EQ(r.text.fonts().settings(3).size, 32); }},
        {"add is limited to the maximum",
         "font size=200\n font size += 100\n fontinfo size, result=i",
         {{I, 0, 256}}},
        {"subtract is limited to the minimum",
         "font color1=0x10\n font color1 -= 0xFFFFFF\n fontinfo color1, result=i",
         {{I, 0, 0}},
         {},
         [](TextScriptRig& r) { EXPECT_EQ(r.text.fonts().settings(0).colour1, 0); }},
        {"multiply is limited both ways",
         "font cellheight=100\n font cellheight *= 9\n fontinfo cellheight, result=i",
         {{I, 0, 256}}},
        {"the mirror's colour 2 starts at -1", "fontinfo color2, result=i", {{I, 0, -1}}},
        {"every mirrored setting",
         "font antialias=0x102, gradient=7, orientation=3, blend=1, bold=1, color2=0x123456\n"
         " fontinfo antialias, result=i\n fontinfo gradient, result=j",
         {{I, 0, 2}, {1003, 0, 7}},
         {},
         [](TextScriptRig& r) {
             // The mirror keeps orientation, blend, bold and colour 2 as given, while
             // antialias=0x102 is stored in slot 0 and reported as 2.
             const text::FontMirror& m = r.text.message().mirror;
             EXPECT_EQ(m.orientation, 3);
             EXPECT_EQ(m.blend, 1);
             EXPECT_EQ(m.bold, 1);
             EXPECT_EQ(m.colour2, 0x123456);
             EXPECT_EQ(r.text.fonts().settings(0).antialias, 2);
         }},
        {"the first present query argument decides",
         "font size=30, antialias=5\n fontinfo bold, size, antialias, result=i\n fontinfo bold, size, "
         "result=j",
         {{I, 0, 5}, {1003, 0, 30}}},
    });
}

// The face list here has two faces, numbered from 1 with the Gothic first. Face 0 is refused with
// 101010, face 3 with 101240 and slot 8 with 101000. A refused command leaves slot 0 at its
// default size of 20.
TEST(FontCommands, FacesByNumberAndName) {
    runFontCases({
        {"the default face is the Gothic", "fontinfo facename=1, result=t", {{T, 0, "ＭＳ ゴシック"}}},
        {"the number of faces selects the last",
         "font face=2\n fontinfo facename=1, result=t",
         {{T, 0, "Fake Sans"}}},
        {"a name must match exactly",
         "font facename=\"fake sans\"\n fontinfo japanese=1, result=i",
         {{I, 0, 0}}},
        {"a matching name", "font facename=\"Fake Sans\"\n fontinfo japanese=1, result=i", {{I, 0, 1}}},
        {"a face by number in the query", "fontinfo face=2, facename=1, result=t", {{T, 0, "Fake Sans"}}},
        {"the number of faces", "fontinfo faces=1, result=i", {{I, 0, 2}}},
        {"switches other than 1 pass on", "i = 9\n fontinfo faces=2, facename=0, result=i", {{I, 0, 0}}},
        {"face 0 is refused", "font face=0", {}, {101010}},
        {"a face beyond the list is refused, from another slot too", "font slot=4, face=3", {}, {101240}},
        {"the query refuses the same numbers",
         "t = \"x\"\n fontinfo face=3, facename=1, result=t",
         {{T, 0, "x"}},
         {101240}},
        {"a slot beyond 7 is refused",
         "font slot=8, size=10",
         {},
         {101000},
         [](TextScriptRig& r) { EXPECT_EQ(r.text.fonts().settings(0).size, 20); }},
    });
}

// A double-byte character in the fixed-pitch default face is one size wide ("あい" gives 20), and a
// single byte is half the size (24 gives 12). The height is the cell height, and a missing or
// empty text writes 0 over the variable's earlier 5.
TEST(FontCommands, QueriesMeasureCharactersWithTheMirror) {
    runFontCases({
        {"a double-byte character in the fixed-pitch face",
         "fontinfo charwidth, text=\"あい\", result=i",
         {{I, 0, 20}}},
        {"a single byte", "font size=24\n fontinfo charwidth, text=\"A\", result=i", {{I, 0, 12}}},
        {"the height is the cell height",
         "font cellheight=30\n fontinfo charheight, text=\"A\", result=i",
         {{I, 0, 30}}},
        {"without a text", "i = 5\n fontinfo charwidth, result=i", {{I, 0, 0}}},
        {"an empty text", "i = 5\n fontinfo charwidth, text=\"\", result=i", {{I, 0, 0}}},
    });
}

}  // namespace
}  // namespace qalen::test
