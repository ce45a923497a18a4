/*
 * Rasterises one CP932 character into a one-bit ink bitmap with FreeType. Opened faces are cached
 * by file and face index, each remembering its last pixel size and its share of the height above
 * the baseline. A character missing from the requested face is looked up in the fallback faces in
 * order. The outline is loaded, optionally emboldened, rendered monochrome and copied into the
 * bitmap against the computed baseline.
 */
#include "text/freetype_rasterizer.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

#include "base/cp932.hpp"

namespace qalen::text {

struct FreeTypeRasterizer::Library {
    FT_Library handle = nullptr;
    Library() {
        // A failed initialisation leaves the handle null, and open then refuses every face.
        if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
    }
    ~Library() {
        if (handle) FT_Done_FreeType(handle);
    }
};

struct FreeTypeRasterizer::OpenFace {
    FT_Face face = nullptr;
    int pixelHeight = -1;  // the size last set, so a run of one size sets it once
    // Share of the cell height above the baseline, from the typographic ascent and descent.
    double ascentShare = 0.88;
    ~OpenFace() {
        if (face) FT_Done_Face(face);
    }
};

FreeTypeRasterizer::FreeTypeRasterizer(std::vector<FontFace> fallbacks)
    : library_(std::make_unique<Library>()), fallbacks_(std::move(fallbacks)) {}

FreeTypeRasterizer::~FreeTypeRasterizer() {
    faces_.clear();  // before the library
}

FreeTypeRasterizer::OpenFace* FreeTypeRasterizer::open(const FontFace& face) {
    if (!library_->handle || face.file.empty()) return nullptr;
    const auto key = std::make_pair(face.file, face.index);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.get();
    auto opened = std::make_unique<OpenFace>();
    if (FT_New_Face(library_->handle, face.file.c_str(), face.index, &opened->face) != 0) {
        opened->face = nullptr;
        // A file that fails to open is cached as null, so later calls return null without retrying
        // it.
        faces_[key] = nullptr;
        return nullptr;
    }
    FT_Select_Charmap(opened->face, FT_ENCODING_UNICODE);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(opened->face, FT_SFNT_OS2));
    double ascent = opened->face->ascender;
    double descent = opened->face->descender;
    // The OS/2 typographic ascent and descent are preferred when the table is present, its version
    // is not 0xFFFF and the span is positive; otherwise the face's own ascender and descender are
    // used.
    if (os2 != nullptr && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender > 0) {
        ascent = os2->sTypoAscender;
        descent = os2->sTypoDescender;
    }
    // Descent is negative: ascent 880 and descent -120 give 880 / 1000 = 0.88.
    if (ascent - descent > 0) opened->ascentShare = ascent / (ascent - descent);
    OpenFace* result = opened.get();
    faces_[key] = std::move(opened);
    return result;
}

bool FreeTypeRasterizer::draw(const FontFace& requested, std::uint16_t code, int height, bool bold,
                              InkBitmap& ink) {
    OpenFace* face = open(requested);
    // Returns false only for an unusable face, a height of zero or less, or a size that cannot be
    // set; a character that cannot be drawn returns true with no ink added.
    if (face == nullptr || height <= 0) return false;
    // Control bytes and single bytes without a character draw nothing; an unmapped pair draws U+30FB.
    if (code < 0x20) return true;
    const char32_t codePoint = cp932::toUnicode(code);
    if (code < 0x100 && codePoint == cp932::kUndecodable) return true;

    FT_UInt glyph = FT_Get_Char_Index(face->face, codePoint);
    // Stops at the first fallback that maps the code point; fallbacks that fail to open are
    // skipped.
    for (std::size_t i = 0; glyph == 0 && i < fallbacks_.size(); ++i) {
        OpenFace* other = open(fallbacks_[i]);
        if (other == nullptr) continue;
        const FT_UInt found = FT_Get_Char_Index(other->face, codePoint);
        if (found != 0) {
            face = other;
            glyph = found;
        }
    }
    if (glyph == 0) return true;

    if (face->pixelHeight != height) {
        if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(height)) != 0) return false;
        face->pixelHeight = height;
    }
    // FT_LOAD_NO_BITMAP loads the outline even where embedded bitmaps exist, so emboldening can
    // act on it.
    if (FT_Load_Glyph(face->face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return true;
    FT_GlyphSlot slot = face->face->glyph;
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // About a thirty-second of the height, at least one pixel (26.6 fixed point).
        const FT_Pos strength = std::max<FT_Pos>(64, static_cast<FT_Pos>(height) * 2);
        FT_Outline_EmboldenXY(&slot->outline, strength, 0);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return true;

    const FT_Bitmap& bitmap = slot->bitmap;
    // Height 80 with share 0.88 puts the baseline at row 70, and bitmap_top is measured upward
    // from it.
    const int baseline = static_cast<int>(std::lround(height * face->ascentShare));
    const int left = slot->bitmap_left;
    const int top = baseline - slot->bitmap_top;
    const unsigned bytes = (bitmap.width + 7) / 8;
    // Masks the padding bits after the last pixel: width 10 gives two bytes, with mask 0xC0 for
    // the second.
    const auto lastMask = static_cast<std::uint8_t>(bitmap.width % 8 ? 0xFF << (8 - bitmap.width % 8) : 0xFF);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* bits = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        const int y = top + static_cast<int>(row);
        if (y < 0 || y >= ink.side()) continue;
        std::uint8_t* out = ink.row(y);
        for (unsigned i = 0; i < bytes; ++i) {
            const auto b = static_cast<std::uint8_t>(bits[i] & (i + 1 == bytes ? lastMask : 0xFF));
            if (b == 0) continue;
            const int x = left + static_cast<int>(8 * i);
            // At x = 13 the shift is 5, so b >> 5 clears bits of byte 1 and b << 3 clears bits of
            // byte 2.
            if (x >= 0 && x + 8 <= ink.side()) {
                // Eight pixels at once: ink clears bits, so the byte lands inverted across one or two bytes.
                const int shift = x & 7;
                out[x >> 3] &= static_cast<std::uint8_t>(~(b >> shift));
                if (shift != 0) out[(x >> 3) + 1] &= static_cast<std::uint8_t>(~(b << (8 - shift)));
            } else {
                // Near the bitmap's edges the pixels are set one at a time.
                for (int bit = 0; bit < 8; ++bit)
                    if (b & (0x80 >> bit)) ink.set_ink(x + bit, y);
            }
        }
    }
    return true;
}

}  // namespace qalen::text
