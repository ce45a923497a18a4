/*
 * Keeps eight font slots over one face list and turns CP932 characters into ink cells. draw_text
 * walks the text by character length and calls draw_char for each character. draw_char calls
 * render_char to rasterise into the current slot's ink bitmap and measure it, then writes one or
 * more cells from that bitmap and returns the width to advance by. The bitmap is reused while its
 * build key and character code stay the same.
 */
#include "text/font_system.hpp"

#include <algorithm>
#include <cstring>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"

namespace qalen::text {

void FontSystem::reset(FaceList faces, GlyphRasterizer* rasterizer) {
    faces_ = std::move(faces);
    rasterizer_ = rasterizer;
    const std::size_t face = default_face(faces_);
    for (Slot& slot : slots_) {
        // A fresh Slot drops the old ink and its built-for key, so the next render_char rebuilds
        // the bitmap for the new face list.
        slot = Slot{};
        slot.settings.face = face;
    }
    current_ = 0;
}

CharSize measure_char(const InkBitmap& ink, bool proportional, bool doubleByte, bool antialias,
                      std::int64_t size, std::int64_t cellHeight) {
    // Fixed pitch ignores the ink: size 20 gives width 20 for a double-byte character and 10 for a
    // single byte.
    if (!proportional) return {doubleByte ? size : size / 2, cellHeight};
    // The rightmost ink column and the first row with ink; a character without ink (a space) counts as ink
    // at the top-left corner.
    int right = -1, top = -1;
    for (int y = 0; y < ink.side(); ++y) {
        const std::uint8_t* row = ink.row(y);
        // Whole white words are passed over four bytes at a time (the stride is a multiple of four).
        int end = ink.stride();
        while (end >= 4) {
            std::uint32_t word;
            std::memcpy(&word, row + end - 4, 4);
            if (word != 0xFFFFFFFFu) break;
            end -= 4;
        }
        // Ink pixels are clear bits, so the first byte from the right that is not all white holds
        // this row's rightmost ink.
        for (int b = end - 1; b >= 0; --b) {
            if (row[b] == 0xFF) continue;
            int bit = 7;
            while ((row[b] & (0x80 >> bit)) != 0) --bit;
            right = std::max(right, b * 8 + bit);
            if (top < 0) top = y;
            break;
        }
    }
    if (right < 0) right = top = 0;
    // With four-times rendering, right 79 gives 79/4 + 4 = 23, which is then clamped to the size.
    const std::int64_t width = antialias ? right / 4 + 4 : right + 4;
    const std::int64_t height = (ink.side() - top) / 4 + 4;
    return {std::min(size, width), std::min(cellHeight, height)};
}

CharSize FontSystem::render_char(std::string_view text, std::size_t pos, std::int64_t size,
                                 std::int64_t cellHeight, bool bold, std::uint8_t antialias, bool* drawable) {
    if (drawable) *drawable = false;
    if (pos >= text.size()) return {};
    size = std::clamp<std::int64_t>(size, 0, kMaxFontSize);
    cellHeight = std::clamp<std::int64_t>(cellHeight, 0, kMaxFontSize);
    Slot& slot = slots_[static_cast<std::size_t>(current_)];
    const std::size_t length = cp932::charLength(text, pos);
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    const std::uint16_t code =
        length == 2 ? static_cast<std::uint16_t>(lead << 8 | static_cast<std::uint8_t>(text[pos + 1])) : lead;

    const std::size_t faceIndex = slot.settings.face;
    if (rasterizer_ == nullptr || faceIndex >= faces_.size()) {
        errors_.report(error_code::kFontCreation, {}, false);
        return {};
    }
    const FontFace& face = faces_[faceIndex];
    const bool fourTimes = antialias == 1;
    // Antialias 1 renders at four times the size, so size 20 asks the rasteriser for height 80.
    const BuiltFor key{size, cellHeight, fourTimes ? 4 * size : size, bold, faceIndex};
    // Any change of the key resizes the bitmap and forgets the held character.
    if (!(key == slot.built)) {
        slot.ink.resize(InkBitmap::side_for(static_cast<int>(size)));
        slot.built = key;
        slot.holdsCharacter = false;
    }
    if (!slot.holdsCharacter || slot.code != code) {
        // The rasteriser only clears bits for ink, so the previous character must be wiped first.
        slot.ink.clear();
        slot.holdsCharacter = false;
        if (!rasterizer_->draw(face, code, static_cast<int>(key.renderHeight), bold, slot.ink)) {
            errors_.report(error_code::kFontCreation, {}, false);
            return {};
        }
        slot.holdsCharacter = true;
        slot.code = code;
    }
    if (drawable) *drawable = true;
    return measure_char(slot.ink, face.proportional != 0, length == 2, fourTimes, size, cellHeight);
}

std::int64_t FontSystem::draw_char(graphics::PixelBuffer& pixels, std::string_view text, std::size_t pos,
                                   std::int64_t x, std::int64_t y, std::int64_t embolden) {
    FontSettings& s = current();
    bool drawable = false;
    const CharSize measured =
        render_char(text, pos, s.size, s.cellHeight, s.bold != 0, s.antialias, &drawable);
    if (!drawable) return 0;
    const Slot& slot = slots_[static_cast<std::size_t>(current_)];
    const CellStyle style{slot.built.size, slot.built.cellHeight, s.colour1,        s.colour2,
                          s.gradient,      s.orientation,         s.antialias == 1, s.blend == 1};
    // A distance beyond any picture keeps the copies off it without overflowing the positions.
    const std::int64_t far = std::int64_t{1} << 40;
    auto put = [&](std::int64_t dx, std::int64_t dy) { write_cell(pixels, x + dx, y + dy, slot.ink, style); };
    // Embolden 3 writes the cell at the centre and 3 pixels right, left, above and below.
    if (embolden >= 1 && embolden <= 10) {
        const std::int64_t h = embolden;
        put(h, 0), put(0, -h), put(0, 0), put(0, h), put(-h, 0);
    } else if (embolden > 10) {
        const std::int64_t k = std::min(embolden - 10, far);
        put(k, 0), put(0, k), put(k, k);
    } else {
        put(0, 0);
    }
    return measured.width;
}

std::int64_t FontSystem::draw_text(graphics::PixelBuffer& pixels, std::string_view text, std::int64_t x,
                                   std::int64_t y, std::int64_t embolden) {
    // Positions stay far inside 64 bits: at most 4095 characters of at most 256 pixels each.
    for (std::size_t pos = 0; pos < text.size(); pos += cp932::charLength(text, pos))
        x += draw_char(pixels, text, pos, x, y, embolden);
    // A slot a script selected lasts only for this one text.
    current_ = 0;
    return x;
}

}  // namespace qalen::text
