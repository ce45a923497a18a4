// Golden frames of text drawn with the installed IPA fonts: a page in every orientation, with and without
// anti-aliasing, gradients, bold faces and emboldening copies, composited and replaced.
#include <gtest/gtest.h>

#include "base/cp932.hpp"
#include "script/script_test_support.hpp"
#include "support/golden_frame.hpp"
#include "text/face_aliases.hpp"
#include "text/fake_rasterizer.hpp"
#include "text/font_system.hpp"
#include "text/fontconfig_faces.hpp"
#include "text/freetype_rasterizer.hpp"

namespace qalen::test {
namespace {

// Turns the UTF-8 literals written in the tests into the CP932 bytes the font system takes.
std::string cp(std::string_view utf8) {
    return cp932::fromUtf8(utf8).value();
}

// Copies the page's pixels, with its width and height, into the image that the golden-frame
// comparison reads.
platform::BgraImage frameOf(const graphics::PixelBuffer& p) {
    platform::BgraImage image;
    image.width = p.width();
    image.height = p.height();
    image.pixels.assign(p.data(), p.data() + p.pixelCount());
    return image;
}

// A 480×320 page filled with a dark opaque colour, drawn through the font system on the installed
// faces rasterised by FreeType. Errors are recorded so the test can require none.
class TextPage {
  public:
    // The body runs after every member is built, so faces and raster exist when the font system is
    // reset onto them.
    TextPage() { fonts.reset(faces, &raster); }

    // Starts the current slot from default settings, so nothing from the previous style carries
    // over. It returns the settings so the caller can set colours, gradient, bold or orientation
    // before drawing.
    text::FontSettings& style(const char* face, std::int64_t size, std::int64_t cellHeight) {
        text::FontSettings& s = fonts.current();
        s = text::FontSettings{};
        s.face = text::find_face(faces, cp(face)).value();
        s.size = size;
        s.cellHeight = cellHeight;
        s.blend = 1;
        return s;
    }
    // Drawing text can leave a different slot current, so the slot is restored and the next
    // style() edits the same one.
    void line(std::int64_t x, std::int64_t y, std::string_view utf8, std::int64_t embolden = 0) {
        const int slot = fonts.current_slot();
        fonts.draw_text(page, cp(utf8), x, y, embolden);
        fonts.select_slot(slot);
    }
    // One character under the other, as a script writes a vertical line.
    void column(std::int64_t x, std::int64_t y, std::string_view utf8) {
        const std::string t = cp(utf8);
        // Steps by each character's CP932 length, so a two-byte character is drawn once and moves
        // y down by one font size.
        for (std::size_t pos = 0; pos < t.size(); pos += cp932::charLength(t, pos)) {
            fonts.draw_char(page, t, pos, x, y, 0);
            y += fonts.current().size;
        }
    }

    RecordingErrors errors;
    text::FaceList faces = text::build_face_list(text::list_installed_families());
    text::FreeTypeRasterizer raster{{}};
    text::FontSystem fonts{errors};
    graphics::PixelBuffer page = pictureOf(480, 320, 0xFF203048);
};

TEST(TextGolden, APageInEveryStyle) {
    TextPage p;
    text::FontSettings* s = &p.style("ＭＳ ゴシック", 24, 24);
    s->colour1 = 0xFFFFFF;
    s->colour2 = 0x80C0FF;
    p.line(8, 8, "日本語のテキスト Text 123");

    s = &p.style("ＭＳ Ｐゴシック", 24, 24);
    s->antialias = 0;
    s->colour1 = 0xFF4040;
    s->colour2 = 0xFFFF40;
    s->gradient = 3;
    p.line(8, 40, "一ビット描画 one-bit Proportional");

    s = &p.style("ＭＳ 明朝", 24, 24);
    s->bold = 1;
    s->colour1 = 0x40FF80;
    s->colour2 = 0x2040FF;
    s->gradient = 5;
    p.line(8, 72, "太字の明朝 Bold Mincho");

    s = &p.style("ＭＳ ゴシック", 20, 20);
    s->colour1 = 0x000000;
    // Drawn with embolden 1 in black and then plain in white at the same place, so the black shows
    // as an outline; embolden 12 gives the shadow copy.
    p.line(8, 108, "縁取り 12", 1);
    s->colour1 = 0xFFFFFF;
    p.line(8, 108, "縁取り 12");
    s->colour1 = 0xFFC040;
    p.line(200, 108, "影 shadow", 12);

    s = &p.style("ＭＳ Ｐ明朝", 16, 32);
    s->colour1 = 0xFF80FF;
    s->colour2 = 0x40FFFF;
    s->gradient = 7;
    p.line(8, 136, "縦に伸ばした文字 stretched");

    s = &p.style("ＭＳ ゴシック", 20, 20);
    s->blend = 0;
    s->colour1 = 0xFFFFFF;
    s->colour2 = 0x4080FF;
    s->gradient = 2;
    p.line(8, 176, "置き換え replace");
    s->antialias = 0;
    p.line(200, 176, "置き換え one-bit");

    for (std::uint8_t orientation = 1; orientation <= 3; ++orientation) {
        s = &p.style("ＭＳ ゴシック", 24, 24);
        s->orientation = orientation;
        s->colour1 = 0xFFFFFF;
        s->colour2 = 0xFF6060;
        s->gradient = 1;
        // The three orientations go in columns 36 pixels apart, at x 360, 396 and 432.
        p.column(360 + 36 * (orientation - 1), 8, "縦書きAb");
    }
    s = &p.style("ＭＳ ゴシック", 24, 24);
    s->orientation = 2;
    s->colour1 = 0x80FF80;
    p.line(8, 220, "逆さま upside down");

    EXPECT_TRUE(p.errors.codes().empty());
    EXPECT_TRUE(matchesGoldenFrame("text_page", frameOf(p.page)));
}

}  // namespace
}  // namespace qalen::test
