// Characters drawn with FreeType: one-bit rendering of the face's outlines at a pixel size equal to the
// requested height, the baseline placed where the face's typographic ascent puts it in a cell of that height.
// Faces are opened once and kept. A character the face lacks is taken from the fallback faces in order, as a
// desktop's font linking would; bold without a bold face thickens the outline sideways.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "text/glyph_rasterizer.hpp"

namespace qalen::text {

class FreeTypeRasterizer final : public GlyphRasterizer {
  public:
    // `fallbacks`: the faces that lend characters, tried in order.
    explicit FreeTypeRasterizer(std::vector<FontFace> fallbacks);
    ~FreeTypeRasterizer() override;
    FreeTypeRasterizer(const FreeTypeRasterizer&) = delete;
    FreeTypeRasterizer& operator=(const FreeTypeRasterizer&) = delete;

    bool draw(const FontFace& face, std::uint16_t code, int height, bool bold, InkBitmap& ink) override;

  private:
    struct Library;
    struct OpenFace;
    OpenFace* open(const FontFace& face);

    std::unique_ptr<Library> library_;
    std::map<std::pair<std::string, int>, std::unique_ptr<OpenFace>> faces_;
    std::vector<FontFace> fallbacks_;
};

}  // namespace qalen::text
