// PNG pictures through the support libraries' PNG decoder (preload, load, end).
#include <string>

#include "base/error_codes.hpp"
#include "graphics/image_decoders.hpp"

namespace qalen::graphics {

bool decode_png(const DecodeContext& context, ByteSpan file, std::string_view fileName, DecodedImage& out) {
    // With no decoder factory, or one that returns nothing, decoding fails without a report.
    if (!context.libraries.pngDecoder) return false;
    std::unique_ptr<data::PngDecoder> decoder = context.libraries.pngDecoder();
    if (!decoder) return false;
    int width = 0;
    int height = 0;
    std::uint8_t opaque = 0;
    // preload fills in the width, height and opaque flag. An unreadable file and a too-large
    // picture each get their own report. Any status other than kPngOk returns before anything is
    // allocated.
    const int status = decoder->preload(fileName, file, width, height, opaque);
    if (status == data::kPngUnreadable) context.errors.report(error_code::kPngUndecodable, {}, false);
    if (status == data::kPngTooLarge)
        context.errors.report(error_code::kImageTooLarge, {std::string(fileName)}, false);
    if (status != data::kPngOk) return false;

    bool decoded = allocate_decoded(context, out, width, height);
    if (decoded) {
        // A nonzero opaque means the picture has no alpha.
        out.hasAlpha = opaque == 0;
        decoded = decoder->load(reinterpret_cast<std::uint8_t*>(out.pixels.data()), height,
                                static_cast<std::size_t>(width) * 4);
        // Damaged image data is a failed load, not a half-drawn picture.
        if (!decoded) context.errors.report(error_code::kPngUndecodable, {}, false);
    }
    // After a successful preload, end runs whether allocation or load failed.
    decoder->end();
    return decoded;
}

}  // namespace qalen::graphics
