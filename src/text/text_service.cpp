/*
 * TextService owns the rasteriser, the font system that draws through it and the message record.
 * init() only marks the installed fonts as pending, and the first fonts() call builds them. The
 * font system holds a raw pointer to the rasteriser, so each reset hands it the new pointer before
 * the old rasteriser is released.
 */
#include "text/text_service.hpp"

#include "base/cp932.hpp"
#include "text/face_aliases.hpp"
#include "text/fontconfig_faces.hpp"
#include "text/freetype_rasterizer.hpp"

namespace qalen::text {

TextService::TextService(ErrorReporter& errors) : fonts_(errors) {}

TextService::~TextService() = default;

void TextService::init() {
    installedFontsPending_ = true;
}

void TextService::useInstalledFonts() {
    installedFontsPending_ = false;
    FaceList faces = build_face_list(list_installed_families());
    // Characters a face lacks come from the Japanese faces, the Gothic stand-in first.
    std::vector<FontFace> fallbacks;
    if (auto gothic = find_face(faces, cp932::fromUtf8("ＭＳ ゴシック").value()))
        fallbacks.push_back(faces[*gothic]);
    // The list is Gothic face first, if found, then every face whose japanese field is 0, in
    // face-list order.
    for (const FontFace& face : faces)
        if (face.japanese == 0) fallbacks.push_back(face);
    init(std::move(faces), std::make_unique<FreeTypeRasterizer>(std::move(fallbacks)));
}

void TextService::init(FaceList faces, std::unique_ptr<GlyphRasterizer> rasterizer) {
    installedFontsPending_ = false;
    // The previous rasteriser is destroyed only on the next line, after the font system already
    // points at the new one.
    fonts_.reset(std::move(faces), rasterizer.get());
    rasterizer_ = std::move(rasterizer);
}

void TextService::shutdown() {
    installedFontsPending_ = false;
    // The font system drops its pointer before the rasteriser is destroyed.
    fonts_.reset({}, nullptr);
    rasterizer_.reset();
}

void TextService::set_text_out(std::function<void(std::string_view utf8)> out) {
    // An empty function removes the listener, so closed messages are no longer passed on.
    if (!out) {
        message_.set_completed_listener({});
        return;
    }
    message_.set_completed_listener([out = std::move(out)](std::string_view text) {
        const std::string line = message_for_readers(text);
        if (!line.empty()) out(line);
    });
}

int TextService::drawText(graphics::LayerRecord& layer, std::string_view text, std::int64_t x, std::int64_t y,
                          std::int64_t bold) {
    FontSystem& system = fonts();
    // A layer without its own buffer gets no drawing, but it still has slot 0 selected and alpha
    // marked, and 0 is returned.
    if (!layer.ownBuffer.empty()) {
        system.draw_text(layer.ownBuffer, text, x, y, bold);
        layer.invalidateAdjustedCopy();
    }
    system.select_slot(0);
    layer.hasAlpha = true;
    return 0;
}

std::string message_for_readers(std::string_view cp932Text) {
    std::string kept;
    for (std::size_t pos = 0; pos < cp932Text.size();) {
        const std::size_t length = cp932::charLength(cp932Text, pos);
        const auto byte = static_cast<std::uint8_t>(cp932Text[pos]);
        // Single bytes below 0x20 and 0x7F are dropped, while bytes from 0x80 up are kept. For
        // example, "A\nB" becomes "AB".
        if (length == 2 || (byte >= 0x20 && byte != 0x7F)) kept.append(cp932Text.substr(pos, length));
        pos += length;
    }
    return cp932::toUtf8(kept);
}

}  // namespace qalen::text
