/*
 * Loads a named image into a layer record. load_image resolves the name through the data files and
 * refuses types no decoder handles. It reads the file, except for PSB, and passes the bytes to
 * decode_image, which switches on the file type to a decoder. Only after decoding succeeds does
 * take_decoded_image hand the pixels, sizes, alpha flag and GIF frames to the record. A failure at
 * any step returns before the record is touched. Empty names, and lookups that report status 1,
 * give the record the 1x1 placeholder instead.
 */
#include "graphics/image_loader.hpp"

#include <string>

#include "base/error_codes.hpp"
#include "base/show_message.hpp"
#include "data/data_name.hpp"
#include "graphics/image_decoders.hpp"

namespace qalen::graphics {
namespace {

// Character files of the animation plug-in. No animation player is available in this engine, so the layer
// becomes an empty 2x2 picture and the game runs on without the character.
bool decode_psb_without_player(const DecodeContext& context, DecodedImage& out) {
    // An allocation failure returns false, so no record change follows.
    if (!allocate_decoded(context, out, 2, 2)) return false;
    out.pixels.clear(0);
    // The picture is fully transparent: has-alpha keeps the opaque kernels from drawing it as a dark dot.
    out.hasAlpha = true;
    return true;
}

}  // namespace

void show_image_message(const DecodeContext& context, std::string_view utf8Text, std::string_view fileName) {
    showMessage(context.messages, "", builtInText(utf8Text), {std::string(fileName)});
}

bool allocate_decoded(const DecodeContext& context, DecodedImage& out, std::int64_t width,
                      std::int64_t height) {
    return context.allocator.allocate(out.pixels, width, height, kImageNoMemoryCode);
}

void normalise_transparent_pixels(std::uint32_t* pixels, std::size_t count) {
    // Only the alpha byte decides; any colour bits under alpha 0 are replaced.
    for (std::size_t i = 0; i < count; ++i) pixels[i] = (pixels[i] >> 24) == 0 ? kTransparentGrey : pixels[i];
}

void clear_image(LayerRecord& record) {
    PixelBuffer placeholder;
    // One pixel never fails for size; without even that much memory the layer keeps its old picture.
    if (try_allocate_pixels(placeholder, 1, 1) != PixelAllocationFailure::None) return;
    placeholder.data()[0] = kTransparentGrey;
    record.replacePixels(std::move(placeholder));
    // The displayed size and the loaded size are both reset to match the single pixel.
    record.width = record.height = record.loadedWidth = record.loadedHeight = 1;
    record.hasAlpha = false;
    // GIF frames from an earlier picture would no longer match the placeholder, so they are
    // dropped.
    record.gifFrames.reset();
}

void take_decoded_image(LayerRecord& record, DecodedImage&& image) {
    // Normalising happens before the record takes the buffer, so the layer never holds an
    // unnormalised picture.
    normalise_transparent_pixels(image.pixels.data(), image.pixels.pixelCount());
    record.width = record.loadedWidth = image.pixels.width();
    record.height = record.loadedHeight = image.pixels.height();
    record.hasAlpha = image.hasAlpha;
    record.replacePixels(std::move(image.pixels));
    record.gifFrames = std::move(image.gifFrames);
}

bool decode_image(const DecodeContext& context, data::FileType type, ByteSpan file, std::string_view fileName,
                  std::string_view commandName, DecodedImage& out) {
    using data::FileType;
    switch (type) {
        case FileType::Bmp:
            return decode_bmp(context, file, fileName, out);
        case FileType::Png:
            return decode_png(context, file, fileName, out);
        case FileType::Jpeg:
            // A JPEG or GIF failure gets a report here with no arguments. The BMP, PNG, QCG and
            // WebP results are passed on as their decoders return them.
            if (decode_jpeg(context, file, fileName, out)) return true;
            context.errors.report(error_code::kJpegUndecodable, {}, false);
            return false;
        case FileType::Gif:
            if (decode_gif(context, file, fileName, out)) return true;
            context.errors.report(error_code::kGifUndecodable, {}, false);
            return false;
        case FileType::Psd:
            // PSD files are always refused, even though load_image lets them through its type
            // check.
            context.errors.report(error_code::kPsdUnsupported, {}, false);
            return false;
        case FileType::Qcg:
            return decode_qcg(context, file, fileName, out);
        case FileType::Psb:
            // The file bytes are not used, which is why load_image skips reading PSB files.
            return decode_psb_without_player(context, out);
        case FileType::Webp:
            return decode_webp(context, file, fileName, out);
        default:
            // The report names the command and the file. load_image's own type check normally
            // stops such types earlier.
            context.errors.report(error_code::kUnusableFileKind,
                                  {std::string(commandName), std::string(fileName)}, false);
            return false;
    }
}

ImageLoadResult load_image(const DecodeContext& context, data::DataFiles& files, LayerRecord& record,
                           std::string_view name, std::string_view commandName) {
    // No lookup is made for an empty name. The layer is cleared and this counts as loaded.
    if (name.empty()) {
        clear_image(record);
        return ImageLoadResult::Loaded;
    }
    data::LookupResult found;
    std::string resolved;
    // A negative status means failure. Status 1 clears the layer without a report, matching the
    // header's case of a name that names no file.
    const int status =
        files.resolveDataFile(found, resolved, name, static_cast<int>(data::LookupKind::Image));
    if (status < 0) return ImageLoadResult::Failed;
    if (status == 1) {
        clear_image(record);
        return ImageLoadResult::Loaded;
    }
    // A type no decoder reads is refused before the file is read.
    const data::FileType type = found.fileType;
    // This list is the set of cases that decode_image handles.
    const bool readable = type == data::FileType::Bmp || type == data::FileType::Png ||
                          type == data::FileType::Jpeg || type == data::FileType::Gif ||
                          type == data::FileType::Psd || type == data::FileType::Qcg ||
                          type == data::FileType::Psb || type == data::FileType::Webp;
    if (!readable) {
        context.errors.report(error_code::kUnusableFileKind, {std::string(commandName), resolved}, false);
        return ImageLoadResult::Failed;
    }
    // A read failure has been reported by the reader.
    if (type != data::FileType::Psb && files.readDataFile(found, resolved) != 0)
        return ImageLoadResult::Failed;

    DecodedImage image;
    // On failure the record is untouched, because take_decoded_image only runs after decoding
    // succeeds.
    if (!decode_image(context, type, found.data, resolved, commandName, image))
        return ImageLoadResult::Failed;
    take_decoded_image(record, std::move(image));
    return ImageLoadResult::Loaded;
}

}  // namespace qalen::graphics
