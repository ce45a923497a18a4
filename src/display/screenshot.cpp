/*
 * Encodes a window's picture as an in-memory PNG and writes it to a file. encodeScreenshotPng
 * first repacks each BGRA pixel into a packed 3-byte RGB buffer. writePng then drives libpng with
 * writeToBytes as its output callback, which appends each encoded chunk to the caller's Bytes
 * through PngSink. saveScreenshot encodes the window's last frame and hands the bytes to the file
 * system's atomic write, putting the path in front of any error.
 */
#include "display/screenshot.hpp"

#include <png.h>

#include <csetjmp>

namespace qalen {
namespace {

// Handed to libpng as its io pointer, so the write callback can reach the output vector.
struct PngSink {
    Bytes* out;
};

// libpng calls this for each run of encoded bytes. A failed append becomes png_error, which
// longjmps back to writePng's setjmp.
void writeToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        sink->out->insert(sink->out->end(), data, data + length);
    } catch (...) {
        stored = false;  // no exception may cross libpng's C frames
    }
    if (!stored) png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

// libpng reports failure by longjmp, so this frame holds only plain data: rows are converted before it runs.
bool writePng(const std::uint8_t* rgb, int width, int height, PngSink* sink, const char** failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        *failure = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when a later libpng call fails in this function, and both paths free
    // the structs. info can be null only on the first test.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        *failure = "libpng could not encode the picture";
        return false;
    }
    png_set_write_fn(png, sink, writeToBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb + static_cast<std::size_t>(y) * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool encodeScreenshotPng(const platform::BgraImage& image, Bytes& png, std::string& error) {
    // The pixel count must equal width * height exactly, so a mismatched image is rejected before
    // any row is read.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
        error = "there is no picture to save";
        return false;
    }
    Bytes rgb(image.pixels.size() * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        std::uint32_t p = image.pixels[i];  // bytes B, G, R, A in memory
        // Example: 0xAA112233 gives the RGB bytes 0x11, 0x22, 0x33, and the top byte is dropped.
        rgb[i * 3 + 0] = static_cast<std::uint8_t>(p >> 16);
        rgb[i * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
        rgb[i * 3 + 2] = static_cast<std::uint8_t>(p);
    }
    // Cleared first because writeToBytes only appends.
    png.clear();
    PngSink sink{&png};
    const char* failure = nullptr;
    if (!writePng(rgb.data(), image.width, image.height, &sink, &failure)) {
        error = failure;
        return false;
    }
    return true;
}

bool saveScreenshot(const platform::Display& display, int index, platform::FileSystem& fileSystem,
                    const HostPath& path, std::string& error) {
    Bytes png;
    if (!encodeScreenshotPng(display.lastFrame(index), png, error)) {
        // error already holds the encoder's reason, and the path is put in front of it.
        error = "could not save the screenshot " + path.native() + ": " + error;
        return false;
    }
    platform::FsError result = fileSystem.writeFileAtomic(path, png);
    if (result == platform::FsError::None) return true;
    error = "could not save the screenshot " + path.native() + ": " + platform::describe(result);
    return false;
}

}  // namespace qalen
