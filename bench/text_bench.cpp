// Text drawing with the installed IPA Gothic: 4,000 characters (hiragana, katakana, kanji and ASCII in turn)
// at sizes 20, 64 and 256, with and without anti-aliasing, replaced and composited, upright and turned, into
// a 1280x720 layer. Each character's cost is split in two:
//   raster: FontSystem::render_char (FreeType one-bit rendering at the size, or four times it with
//           anti-aliasing, into the slot's ink bitmap, and measuring it), against
//   floor:  FreeType's own one-bit load and render of the same glyphs at the same pixel size (what any
//           FreeType-based engine pays at least);
//   write:  write_cell of a rendered character (sampling, gradient, orientation, the pixel writes).
// Items per second are characters per second; compare raster with floor at the same size and anti-aliasing.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

#include "base/cp932.hpp"
#include "base/error_report.hpp"
#include "graphics/pixel_buffer.hpp"
#include "text/face_aliases.hpp"
#include "text/font_system.hpp"
#include "text/fontconfig_faces.hpp"
#include "text/freetype_rasterizer.hpp"
#include "text/glyph_cell.hpp"

namespace {

using namespace qalen;
constexpr int kCharacters = 4000;

class NoErrors final : public ErrorReporter {
  public:
    using ErrorReporter::report;
    void report(int, const std::vector<ErrorArg>&, bool) override {}
};

// The CP932 sample text and each character's position.
struct Sample {
    std::string text;
    std::vector<std::size_t> positions;
    Sample() {
        const std::string utf8 =
            "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
            "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"
            "日本語文字列描画速度試験漢字仮名交混文章表示画面窓枠背景前景色彩階調回転縦横太字細字"
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        const std::string all = cp932::fromUtf8(utf8).value();
        std::vector<std::size_t> starts;
        for (std::size_t p = 0; p < all.size(); p += cp932::charLength(all, p)) starts.push_back(p);
        text = all;
        for (int i = 0; i < kCharacters; ++i)
            positions.push_back(starts[static_cast<std::size_t>(i) % starts.size()]);
    }
};

struct Fonts {
    NoErrors errors;
    text::FaceList faces = text::build_face_list(text::list_installed_families());
    text::FreeTypeRasterizer raster{{}};
    text::FontSystem fonts{errors};
    Sample sample;
    Fonts() { fonts.reset(faces, &raster); }
};

void Raster(benchmark::State& state) {
    Fonts f;
    const auto size = state.range(0);
    const auto aa = static_cast<std::uint8_t>(state.range(1));
    for (auto _ : state) {
        for (std::size_t pos : f.sample.positions)
            benchmark::DoNotOptimize(f.fonts.render_char(f.sample.text, pos, size, size, false, aa));
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

void Floor(benchmark::State& state) {
    Fonts f;
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    const text::FontFace& chosen = f.faces[text::default_face(f.faces)];
    FT_New_Face(library, chosen.file.c_str(), chosen.index, &face);
    const auto pixels = state.range(0) * (state.range(1) == 1 ? 4 : 1);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    std::vector<FT_UInt> glyphs;
    for (std::size_t pos : f.sample.positions) {
        std::size_t p = pos;
        glyphs.push_back(FT_Get_Char_Index(face, cp932::decodeChar(f.sample.text, p)));
    }
    for (auto _ : state) {
        for (FT_UInt g : glyphs) {
            FT_Load_Glyph(face, g, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void Write(benchmark::State& state) {
    Fonts f;
    const auto size = state.range(0);
    text::InkBitmap ink;
    ink.resize(text::InkBitmap::side_for(static_cast<int>(size)));
    const bool aa = state.range(1) == 1;
    const text::FontFace& face = f.faces[text::default_face(f.faces)];
    f.raster.draw(face, 0x8EFA, static_cast<int>(aa ? 4 * size : size), false, ink);  // 日
    graphics::PixelBuffer layer;
    graphics::try_allocate_pixels(layer, 1280, 720);
    layer.clear(0x80204060);
    text::CellStyle style;
    style.size = style.cellHeight = size;
    style.colour1 = 0xFFEEDD;
    style.colour2 = 0x3366FF;
    style.gradient = 5;
    style.antialias = aa;
    style.composite = state.range(2) == 1;
    style.orientation = static_cast<std::uint8_t>(state.range(3));
    const std::int64_t perRow = 1280 / size, rows = 720 / size;
    for (auto _ : state) {
        for (int i = 0; i < kCharacters; ++i) {
            const std::int64_t cell = i % (perRow * rows);
            text::write_cell(layer, (cell % perRow) * size, (cell / perRow) * size, ink, style);
        }
        benchmark::DoNotOptimize(layer.data());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int size : {20, 64, 256})
        for (int aa : {1, 0}) b->Args({size, aa});
}

void WriteModes(benchmark::internal::Benchmark* b) {
    for (int size : {20, 64, 256})
        for (int aa : {1, 0})
            for (int composite : {0, 1})
                for (int orientation : {0, 1}) b->Args({size, aa, composite, orientation});
}

BENCHMARK(Raster)->Apply(Sizes)->ArgNames({"size", "aa"})->Unit(benchmark::kMillisecond);
BENCHMARK(Floor)->Apply(Sizes)->ArgNames({"size", "aa"})->Unit(benchmark::kMillisecond);
BENCHMARK(Write)
    ->Apply(WriteModes)
    ->ArgNames({"size", "aa", "composite", "turn"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
