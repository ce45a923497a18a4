// The face list, the font slots, measuring and drawing characters, on a stand-in rasteriser.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "base/cp932.hpp"
#include "script/script_test_support.hpp"
#include "text/face_aliases.hpp"
#include "text/fake_rasterizer.hpp"
#include "text/font_system.hpp"

namespace qalen::test {
namespace {

using text::FaceList;
using text::FontSystem;

// Test strings are written in UTF-8 and converted to the CP932 bytes the font code takes; the
// conversion is expected to succeed.
std::string cp(std::string_view utf8) {
    return cp932::fromUtf8(utf8).value();
}

// Each face is proportional, and through fakeFace's default, Japanese.
FaceList facesNamed(std::initializer_list<const char*> names) {
    FaceList faces;
    for (const char* name : names) faces.push_back(fakeFace(cp(name), 1));
    return faces;
}

// default_face returns an index into the list, and 0 when no listed name is present or the list is
// empty.
TEST(FontFaces, DefaultFaceRule) {
    struct Case {
        FaceList faces;
        std::size_t expected;
    };
    const Case cases[] = {
        {facesNamed({"Arial", "標準明朝", "ＭＳ 明朝"}), 1},  // the last of the list present wins
        {facesNamed({"標準明朝", "ＭＳ 明朝"}), 0},
        {facesNamed({"ＭＳ 明朝", "標準ゴシック", "ＭＳ ゴシック"}), 2},  // ＭＳ ゴシック anywhere
        {facesNamed({"Arial", "Verdana"}), 0},
        {facesNamed({}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(text::default_face(c.faces), c.expected);
}

TEST(FontFaces, AliasesComeFirstThenFamiliesByName) {
    std::vector<text::InstalledFamily> installed;
    auto family = [&](std::vector<std::string> names, const char* shown, std::uint8_t proportional) {
        text::InstalledFamily f;
        f.names = std::move(names);
        f.face = fakeFace(cp(shown), proportional, 0);
        // file carries the shown name so the test can tell which installed family an alias was
        // bound to.
        f.face.file = shown;
        installed.push_back(f);
    };
    family({"Zeta Sans"}, "Zeta Sans", 1);
    family({"IPAGothic", "IPAゴシック"}, "IPAゴシック", 0);
    family({"IPAPGothic", "IPA Pゴシック"}, "IPA Pゴシック", 1);
    const FaceList faces = text::build_face_list(installed);
    std::vector<std::string> names;
    for (const auto& face : faces) names.push_back(cp932::toUtf8(face.name));
    // The alias names lead the list, then the installed families follow under their shown names in
    // sorted order.
    EXPECT_EQ(names, (std::vector<std::string>{"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "MS UI Gothic", "メイリオ",
                                               "MS Gothic", "MS PGothic", "IPA Pゴシック", "IPAゴシック",
                                               "Zeta Sans"}));
    // The Gothic alias is bound to the fixed-pitch IPAゴシック family and takes its proportional flag
    // of 0.
    EXPECT_EQ(faces[0].file, "IPAゴシック");
    EXPECT_EQ(faces[0].proportional, 0);
    EXPECT_EQ(faces[3].file, "IPA Pゴシック") << "メイリオ falls back to the proportional Gothic";
}

class FontSystemTest : public ::testing::Test {
  protected:
    // reset replaces the face list and points the system at this fixture's rasteriser, whose calls
    // the tests inspect.
    void use(FaceList faces) { fonts.reset(std::move(faces), &raster); }

    RecordingErrors errors;
    FakeRasterizer raster;
    FontSystem fonts{errors};
};

// Fixed-pitch faces ignore the ink. A double-byte character is size wide and cell height high, and
// a single byte, including a one-byte katakana, is half the size (24 gives 12).
TEST_F(FontSystemTest, MeasuresFixedPitchByCharacterWidth) {
    use({fakeFace(cp("ＭＳ ゴシック"), 0, 0)});
    const std::string a = cp("あ");
    EXPECT_EQ(fonts.render_char(a, 0, 24, 30, false, 1).width, 24);
    EXPECT_EQ(fonts.render_char(a, 0, 24, 30, false, 1).height, 30);
    EXPECT_EQ(fonts.render_char("A", 0, 24, 30, false, 1).width, 12);
    EXPECT_EQ(fonts.render_char("\xB1", 0, 24, 30, false, 1).width, 12) << "one-byte katakana is half width";
}

TEST_F(FontSystemTest, MeasuresProportionalByInk) {
    use({fakeFace("Prop", 1)});
    int right = 0, top = 0;
    raster.paint = [&](std::uint16_t, int, text::InkBitmap& ink) {
        // A negative right paints no ink at all.
        if (right >= 0) ink.set_ink(right, top);
    };
    // Width is the ink's right edge, quartered when antialiased, plus 4, capped at the size.
    // Height is the bitmap side less the ink's top, quartered, plus 4, capped at the cell height;
    // for example, top 120 gives (128 - 120) / 4 + 4 = 6.
    struct Case {
        int right, top;
        std::uint8_t antialias;
        std::int64_t width, height;
    };
    // Size 20: the bitmap is 128 pixels square.
    const Case cases[] = {
        {37, 10, 1, 37 / 4 + 4, 20},  // (128 - 10) / 4 + 4 = 33, limited to the cell height
        {100, 120, 1, 20, 2 + 4},     // wide ink is limited to the size; low ink gives a short character
        {9, 0, 0, 9 + 4, 20},         // one-bit text: the ink's own extent, not a quarter of it
        {-1, 0, 1, 4, 20},            // no ink (a space): as if ink were at the top-left corner
    };
    for (const Case& c : cases) {
        right = c.right;
        top = c.top;
        // Each case draws a different character ('a', 'b', ...), so the rendering kept from the
        // previous case is not reused.
        const auto size = fonts.render_char(std::string(1, static_cast<char>('a' + (&c - cases))), 0, 20, 20,
                                            false, c.antialias);
        EXPECT_EQ(size.width, c.width) << c.right;
        EXPECT_EQ(size.height, c.height) << c.top;
    }
}

// Antialias 1 rasterises at four times the size (20 gives 80), while any other value rasterises at
// the size itself.
TEST_F(FontSystemTest, RendersAtFourTimesTheSizeWithAntialiasingAndRebuildsOnlyOnChange) {
    use({fakeFace("Face", 1)});
    fonts.render_char("x", 0, 20, 20, false, 1);
    fonts.render_char("x", 0, 20, 20, false, 1);  // the same character in the same slot: kept
    fonts.render_char("y", 0, 20, 20, true, 0);
    fonts.render_char("y", 0, 20, 20, true, 2);  // anything but 1 is one-bit
    // Only two calls happen: the repeated "x", and "y" again with antialias 2 after 0 (both
    // one-bit), reuse the earlier renderings.
    ASSERT_EQ(raster.calls.size(), 2u);
    EXPECT_EQ(raster.calls[0].height, 80);
    EXPECT_EQ(raster.calls[1].height, 20);
    EXPECT_TRUE(raster.calls[1].bold);
}

TEST_F(FontSystemTest, EmboldeningDrawsCopiesAroundTheCharacter) {
    use({fakeFace("Face", 0)});
    raster.paint = [](std::uint16_t, int, text::InkBitmap& ink) { ink.set_ink(0, 0); };
    text::FontSettings& s = fonts.current();
    s.size = s.cellHeight = 4;
    s.antialias = 0;
    s.blend = 1;
    struct Case {
        std::int64_t h;
        std::vector<std::pair<int, int>> inked;
    };
    // An offset of 0 or below draws the character once, and the largest offset puts every copy
    // outside the 40-pixel picture.
    const Case cases[] = {
        {0, {{10, 10}}},
        {-5, {{10, 10}}},
        {3, {{10, 7}, {7, 10}, {10, 10}, {13, 10}, {10, 13}}},
        {12, {{12, 10}, {10, 12}, {12, 12}}},            // (x + 2, y), (x, y + 2), (x + 2, y + 2); not (x, y)
        {std::numeric_limits<std::int64_t>::max(), {}},  // every copy far outside
    };
    for (const Case& c : cases) {
        graphics::PixelBuffer p = pictureOf(40, 40, 0);
        // The advance stays 2, half of size 4 for the single byte "A", whatever the copies do.
        EXPECT_EQ(fonts.draw_char(p, "A", 0, 10, 10, c.h), 2);
        EXPECT_EQ(changedPixels(p, 0), c.inked) << c.h;
    }
}

TEST_F(FontSystemTest, TextAdvancesByEachWidthAndSkipsCellsOutsideThePicture) {
    use({fakeFace("Prop", 1)});
    raster.paint = [](std::uint16_t code, int, text::InkBitmap& ink) {
        ink.set_ink(code == 'a' ? 19 : 39, 0);  // advances 19 / 4 + 4 = 8 and 39 / 4 + 4 = 13
    };
    fonts.select_slot(2);
    fonts.current().size = fonts.current().cellHeight = 16;
    graphics::PixelBuffer p = pictureOf(30, 20, 0);
    // Drawing from x 5, 'a' advances 8 and 'b' advances 13, so the returned x after the last
    // character is 26.
    EXPECT_EQ(fonts.draw_text(p, "ab", 5, 0, 0), 5 + 8 + 13);
    EXPECT_EQ(fonts.current_slot(), 0) << "the current slot is 0 after a text";
    // The second cell (x 13..28) fits; a third would not and is still counted.
    fonts.select_slot(2);
    // The third cell would start at 26 in a 30-wide picture; it is not drawn, but its advance of 8
    // still counts, giving 34.
    EXPECT_EQ(fonts.draw_text(p, "aba", 5, 0, 0), 5 + 8 + 13 + 8);
}

TEST_F(FontSystemTest, ALeadByteAtTheEndIsOneCharacter) {
    use({fakeFace(cp("ＭＳ ゴシック"), 0, 0)});
    graphics::PixelBuffer p = pictureOf(64, 32, 0);
    const std::string text = "A\x82";
    // The lone lead byte 0x82 is rasterised as its own character, and in the fixed-pitch face at
    // the default size of 20 each of the two single bytes advances 10.
    EXPECT_EQ(fonts.draw_text(p, std::string_view(text), 0, 0, 0), 10 + 10);
    ASSERT_EQ(raster.calls.size(), 2u);
    EXPECT_EQ(raster.calls[1].code, 0x82);
}

// A failing rasteriser and an empty face list both report 102040 for the character and return an
// advance of 0, leaving the picture untouched.
TEST_F(FontSystemTest, AFaceThatCannotBeUsedDrawsNothingAndReports) {
    use({fakeFace("Face", 1)});
    raster.fails = true;
    graphics::PixelBuffer p = pictureOf(40, 40, 0);
    EXPECT_EQ(fonts.draw_char(p, "A", 0, 0, 0, 0), 0);
    EXPECT_TRUE(changedPixels(p, 0).empty());
    EXPECT_EQ(errors.codes(), std::vector<int>{102040});

    use({});  // no faces at all
    EXPECT_EQ(fonts.draw_char(p, "A", 0, 0, 0, 0), 0);
    EXPECT_EQ(errors.codes(), (std::vector<int>{102040, 102040}));
}

// Size 100000 is capped at 256 and rasterised at four times that (1024), and the negative cell
// height becomes 0. The advance is therefore still 128, yet no pixel is written.
TEST_F(FontSystemTest, AbsurdSizesAreLimited) {
    use({fakeFace("Face", 0)});
    fonts.current().size = 100000;
    fonts.current().cellHeight = -3;
    graphics::PixelBuffer p = pictureOf(300, 300, 0);
    EXPECT_EQ(fonts.draw_char(p, "A", 0, 0, 0, 0), 128);  // size 256, half for a single byte
    ASSERT_EQ(raster.calls.size(), 1u);
    EXPECT_EQ(raster.calls[0].height, 1024);
    EXPECT_TRUE(changedPixels(p, 0).empty()) << "a cell height of 0 draws nothing";
}

}  // namespace
}  // namespace qalen::test
