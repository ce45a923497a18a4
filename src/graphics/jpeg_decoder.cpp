// JPEG pictures through libjpeg(-turbo), decoded straight to B, G, R, A (grey files too), from memory.
// jpeglib.h needs FILE and size_t declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <string>

#include "base/error_codes.hpp"
#include "graphics/image_decoders.hpp"

namespace qalen::graphics {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to the decoder.
// Only trivially destructible objects live between the setjmp and the jump.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf back;
};

void on_jpeg_error(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->back, 1);
}
void on_jpeg_message(j_common_ptr, int) {}

enum class JpegOutcome { Decoded, TooLarge, Failed };

// Decodes into `out` (allocated here). Everything that owns memory is in the caller's frame or in libjpeg's
// own pools, which jpeg_destroy_decompress releases on every path.
JpegOutcome decode(const DecodeContext& context, ByteSpan file, jpeg_decompress_struct& info,
                   JpegErrorManager& errors, DecodedImage& out) {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_jpeg_error;
    errors.base.emit_message = on_jpeg_message;
    if (setjmp(errors.back)) return JpegOutcome::Failed;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    if (info.num_components != 1 && info.num_components != 3) return JpegOutcome::Failed;
    if (info.image_width > static_cast<JDIMENSION>(kMaxPictureWidth) ||
        info.image_height > static_cast<JDIMENSION>(kMaxPictureWidth))
        return JpegOutcome::TooLarge;
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    if (info.output_components != 4) return JpegOutcome::Failed;
    if (!allocate_decoded(context, out, info.output_width, info.output_height)) return JpegOutcome::Failed;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out.pixels.row(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return JpegOutcome::Decoded;
}

}  // namespace

bool decode_jpeg(const DecodeContext& context, ByteSpan file, std::string_view fileName, DecodedImage& out) {
    int components = 0;
    return decode_jpeg_counting_components(context, file, fileName, out, components);
}

bool decode_jpeg_counting_components(const DecodeContext& context, ByteSpan file, std::string_view fileName,
                                     DecodedImage& out, int& components) {
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    const JpegOutcome outcome = file.empty() ? JpegOutcome::Failed : decode(context, file, info, errors, out);
    components = info.num_components;
    jpeg_destroy_decompress(&info);
    if (outcome == JpegOutcome::TooLarge)
        context.errors.report(error_code::kImageTooLarge, {std::string(fileName)}, false);
    if (outcome != JpegOutcome::Decoded) {
        out.pixels.release();
        return false;
    }
    out.hasAlpha = false;
    return true;
}

}  // namespace qalen::graphics
