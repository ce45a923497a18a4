// The installed IPA fonts through fontconfig and FreeType (the project's setup installs them; these tests
// fail rather than skip without them).
#include <gtest/gtest.h>

#include "base/cp932.hpp"
#include "script/script_test_support.hpp"
#include "text/face_aliases.hpp"
#include "text/fake_rasterizer.hpp"
#include "text/font_system.hpp"
#include "text/fontconfig_faces.hpp"
#include "text/freetype_rasterizer.hpp"

namespace qalen::test {
namespace {

std::string cp(std::string_view utf8) {
    return cp932::fromUtf8(utf8).value();
}

// The list is built from whatever families fontconfig reports on this machine, so the results
// depend on the installed fonts.
text::FaceList installedFaces() {
    return text::build_face_list(text::list_installed_families());
}

// The Windows Gothic name sits at index 0, is fixed-pitch, is not flagged Japanese, and is also
// the default face.
TEST(InstalledFonts, TheWindowsGothicNameIsDrawnWithIpaGothic) {
    const text::FaceList faces = installedFaces();
    const auto gothic = text::find_face(faces, cp("ＭＳ ゴシック"));
    ASSERT_TRUE(gothic) << "fonts-ipafont-gothic must be installed";
    EXPECT_EQ(*gothic, 0u);
    EXPECT_EQ(faces[*gothic].proportional, 0);
    EXPECT_EQ(faces[*gothic].japanese, 0);
    EXPECT_TRUE(text::find_face(faces, cp("ＭＳ 明朝"))) << "fonts-ipafont-mincho must be installed";
    EXPECT_TRUE(text::find_face(faces, cp("IPAゴシック"))) << "families appear under their Japanese names";
    // Each name once, and the same list every time.
    for (std::size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(text::find_face(faces, faces[i].name), i);
    // A second build from the same installed families must give a list of the same length.
    EXPECT_EQ(installedFaces().size(), faces.size());
    EXPECT_EQ(text::default_face(faces), *gothic);
}

TEST(InstalledFonts, IpaGothicAtSize24) {
    text::FaceList faces = installedFaces();
    text::FreeTypeRasterizer raster({});
    RecordingErrors errors;
    text::FontSystem fonts(errors);
    fonts.reset(faces, &raster);
    const std::string a = cp("あ");
    // Through the real rasteriser, the fixed-pitch rules still hold: 24 for a double-byte
    // character and 12 for a single byte.
    EXPECT_EQ(fonts.render_char(a, 0, 24, 24, false, 1).width, 24);
    EXPECT_EQ(fonts.render_char("A", 0, 24, 24, false, 1).width, 12);

    // The ink of "あ" at 24 pixels lies inside its 24-pixel cell.
    text::InkBitmap ink;
    ink.resize(text::InkBitmap::side_for(24));
    // 0x82A0 is the CP932 code of "あ", the same character as a above.
    ASSERT_TRUE(raster.draw(faces[text::default_face(faces)], 0x82A0, 24, false, ink));
    // top starts past the 24-pixel cell and the other bounds start below zero, so the first ink
    // pixel replaces them.
    int inked = 0, top = 99, bottom = -1, right = -1;
    for (int y = 0; y < ink.side(); ++y)
        for (int x = 0; x < ink.side(); ++x)
            if (ink.ink(x, y)) {
                ++inked;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                right = std::max(right, x);
            }
    EXPECT_GT(inked, 40);
    EXPECT_GE(top, 0);
    EXPECT_LT(bottom, 24);
    EXPECT_LT(right, 24);

    // Drawn anti-aliased into a picture: some opaque ink, some partial coverage, nothing outside the cell.
    graphics::PixelBuffer p = pictureOf(48, 24, 0);
    // At the slot's default size of 20 the advance from x 0 is 20, so only the 20 × 20 cell is
    // then scanned for alpha.
    EXPECT_EQ(fonts.draw_text(p, a, 0, 0, 0), 20);  // the slot's default size
    int opaque = 0, partial = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const std::uint32_t alpha = p.row(y)[x] >> 24;
            opaque += alpha == 255;
            partial += alpha > 0 && alpha < 255;
        }
    EXPECT_GT(opaque, 10);
    EXPECT_GT(partial, 10);
    // Pixel 30 of row 0 lies past the single drawn cell, so it keeps the fill value 0.
    EXPECT_EQ(p.row(0)[30], 0u);
    EXPECT_TRUE(errors.codes().empty());
}

TEST(InstalledFonts, BoldHasMoreInk) {
    const text::FaceList faces = installedFaces();
    text::FreeTypeRasterizer raster({});
    auto inkOf = [&](bool bold) {
        text::InkBitmap ink;
        ink.resize(text::InkBitmap::side_for(32));
        // faces[0] is the Gothic alias, as the first test in this file checks.
        raster.draw(faces[0], 'H', 32, bold, ink);
        int n = 0;
        for (int y = 0; y < ink.side(); ++y)
            for (int x = 0; x < ink.side(); ++x) n += ink.ink(x, y);
        return n;
    };
    // Emboldening at 32 pixels must add more than 10 ink pixels.
    EXPECT_GT(inkOf(true), inkOf(false) + 10);
}

}  // namespace
}  // namespace qalen::test
