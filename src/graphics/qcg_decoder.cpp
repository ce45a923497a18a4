// `.qcg` pictures: the header is checked against the file before anything is allocated or copied, then the
// two parts are unpacked into the new picture.
#include <string>

#include "base/error_codes.hpp"
#include "graphics/image_decoders.hpp"
#include "graphics/qcg_format.hpp"
#include "graphics/qcg_unpack.hpp"

namespace qalen::graphics {
namespace {

// The message for a failed part, indexed by part number.
constexpr std::string_view kUnpackFailed[2] = {"Uncompress Status Error 1.", "Uncompress Status Error 2."};

// Whether the sizes the header gives describe a picture the file really holds.
bool sizes_agree(const QcgHeader& h, std::size_t fileSize) {
    // The check is done in 64 bits, so the two 32-bit sizes cannot wrap when added. For example,
    // 100 x 50 needs exactly 20000 unpacked bytes across both parts.
    const std::uint64_t pictureBytes =
        static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height) * 4;
    const std::uint64_t unpacked = std::uint64_t{h.parts[0].unpacked} + h.parts[1].unpacked;
    const std::uint64_t packed = std::uint64_t{h.parts[0].packed} + h.parts[1].packed;
    // Trailing bytes after part 2 are allowed. Parts that reach past the file are not.
    return unpacked == pictureBytes && kQcgHeaderSize + packed <= fileSize;
}

}  // namespace

bool decode_qcg(const DecodeContext& context, ByteSpan file, std::string_view fileName, DecodedImage& out) {
    QcgHeader h;
    if (!read_qcg_header(file, h)) {
        show_image_message(context, kFileCheckErrorText);
        return false;
    }
    // A picture that is too large is reported by file name, apart from the header check.
    if (h.width > kMaxPictureWidth || h.height > kMaxPictureWidth) {
        context.errors.report(error_code::kImageTooLarge, {std::string(fileName)}, false);
        return false;
    }
    // The || chain short-circuits, so sizes_agree only sees positive sizes. The compression must
    // be one of the four known values.
    if (h.width <= 0 || h.height <= 0 || h.compression > static_cast<std::uint32_t>(QcgCompression::Webp) ||
        !sizes_agree(h, file.size())) {
        show_image_message(context, kFileCheckErrorText);
        return false;
    }
    const auto compression = static_cast<QcgCompression>(h.compression);
    // The WebP check comes before allocation, so a file that cannot be decoded costs no memory.
    if (compression == QcgCompression::Webp && !context.webpAvailable) {
        show_image_message(context, kWebpUnsupportedText);
        return false;
    }
    if (!allocate_decoded(context, out, h.width, h.height)) return false;
    out.hasAlpha = true;

    auto* pixels = reinterpret_cast<std::uint8_t*>(out.pixels.data());
    // Part 1 starts right after the header and fills the picture from its first byte. Part 2
    // follows it in the file and starts where part 1's unpacked bytes end. sizes_agree has already
    // shown that both spans lie within the file.
    const std::array<QcgPart, 2> parts{
        QcgPart{file.subspan(kQcgHeaderSize, h.parts[0].packed), pixels, h.parts[0].unpacked},
        QcgPart{file.subspan(kQcgHeaderSize + h.parts[0].packed, h.parts[1].packed),
                pixels + h.parts[0].unpacked, h.parts[1].unpacked},
    };
    const std::array<bool, 2> unpacked =
        unpack_qcg_parts(context.workers, context.libraries, compression, h.width, parts);
    // The first failed part, in order, picks the message. The picture is released, so no
    // half-unpacked pixels are returned.
    for (std::size_t i = 0; i < 2; ++i) {
        if (!unpacked[i]) {
            show_image_message(context, kUnpackFailed[i]);
            out.pixels.release();
            return false;
        }
    }
    return true;
}

}  // namespace qalen::graphics
