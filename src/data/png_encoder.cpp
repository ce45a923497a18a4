/*
 * Encodes rows of 4-byte B, G, R pixels into a PNG held in a byte vector, writing through libpng's
 * callback interface. Errors from libpng long-jump back into encodePngWithLibpng, which frees the
 * write state and leaves out empty.
 */
#include <png.h>

#include <csetjmp>
#include <new>

#include "data/png_decoder.hpp"

namespace qalen::data {
namespace {

void onPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

void writeToBytes(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        out->insert(out->end(), data, data + count);
    } catch (const std::bad_alloc&) {
        grown = false;  // no exception may cross libpng's frames; report through its own error path instead
    }
    // png_error does not return; it jumps to the setjmp in encodePngWithLibpng.
    if (!grown) png_error(png, "out of memory");
}

// Output goes straight into the vector, so there is nothing to flush.
void flushNothing(png_structp) {}

}  // namespace

bool encodePngWithLibpng(const std::uint8_t* pixels, int width, int height, std::size_t stride, bool hasAlpha,
                         int level, Bytes& out) {
    out.clear();
    // level must be a zlib compression level from 0 to 9.
    if (!pixels || width < 1 || height < 1 || stride < static_cast<std::size_t>(width) * 4 || level < 0 ||
        level > 9)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Every libpng error after this point jumps here, and out is cleared so a partial file is
    // never returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, writeToBytes, flushNothing);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // These transforms are set after png_write_info and before the rows. They reorder each pixel
    // from B, G, R to the file's R, G, B and, when there is no alpha, drop the fourth byte, so the
    // input always has 4 bytes per pixel.
    png_set_bgr(png);
    if (!hasAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // drops the fourth byte of each pixel
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace qalen::data
