// WebP pictures through libwebp: straight (not premultiplied) B, G, R, A.
#include <webp/decode.h>

#include <cstring>
#include <string>

#include "base/error_codes.hpp"
#include "graphics/image_decoders.hpp"

namespace qalen::graphics {
namespace {

// A WebP file needs at least 12 bytes, with "RIFF" at offset 0 and "WEBP" at offset 8. The size
// test comes first so that neither compare reads past the end.
bool has_webp_signature(ByteSpan file) {
    return file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 &&
           std::memcmp(file.data() + 8, "WEBP", 4) == 0;
}

}  // namespace

bool decode_webp(const DecodeContext& context, ByteSpan file, std::string_view fileName, DecodedImage& out) {
    if (!context.webpAvailable) {
        show_image_message(context, kWebpUnsupportedText);
        return false;
    }
    int width = 0;
    int height = 0;
    // `WebPGetInfo` reads only the header to get the dimensions. Its failure gives the same
    // file-check message as a bad signature.
    if (!has_webp_signature(file) || !WebPGetInfo(file.data(), file.size(), &width, &height)) {
        show_image_message(context, kFileCheckErrorText);
        return false;
    }
    // The size is checked before anything is allocated or decoded.
    if (width > kMaxPictureWidth || height > kMaxPictureWidth) {
        context.errors.report(error_code::kImageTooLarge, {std::string(fileName)}, false);
        return false;
    }
    if (!allocate_decoded(context, out, width, height)) return false;
    // The output always carries an alpha byte for every pixel, so the picture is marked as having
    // alpha.
    out.hasAlpha = true;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // Decodes straight into the allocated pixels with a tight stride of width * 4 bytes, giving a
    // buffer of stride * height bytes.
    if (!WebPDecodeBGRAInto(file.data(), file.size(), reinterpret_cast<std::uint8_t*>(out.pixels.data()),
                            stride * static_cast<std::size_t>(height), static_cast<int>(stride))) {
        show_image_message(context, kFileCheckErrorText);
        // The buffer is released so that `out` does not keep a half-decoded picture.
        out.pixels.release();
        return false;
    }
    return true;
}

}  // namespace qalen::graphics
