// What draws one character of a face into an ink bitmap. The engine draws with FreeType
// (freetype_rasterizer.hpp); tests give a stand-in that draws chosen ink.
#pragma once

#include <cstdint>

#include "text/font_face.hpp"
#include "text/ink_bitmap.hpp"

namespace qalen::text {

class GlyphRasterizer {
  public:
    virtual ~GlyphRasterizer() = default;

    // Draws the character `code` (a single byte, or lead byte << 8 | trail byte) of `face` with a pixel
    // height of `height`, heavier when `bold`, into `ink` (white when called): the top of the character's
    // cell at row 0, its origin at column 0, whatever does not fit left out. A character the face cannot draw
    // leaves the picture white. False when the face cannot be used at all (the font cannot be created).
    virtual bool draw(const FontFace& face, std::uint16_t code, int height, bool bold, InkBitmap& ink) = 0;
};

}  // namespace qalen::text
