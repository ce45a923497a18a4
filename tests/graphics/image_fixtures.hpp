// Pictures built in code for the decoder tests, the benchmarks and the fuzz seeds: BMP and GIF writers of
// our own (GIF through giflib's encoder, so its LZW is not ours), PNG through libpng's writer with the
// options under test, JPEG through libjpeg, WebP through libwebp; and a decoding rig on recording sinks.
#pragma once

#include <cstddef>
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_reader.hpp"
#include "data/support_libraries.hpp"
#include "graphics/decoded_image.hpp"
#include "graphics/image_loader.hpp"
#include "graphics/pixel_buffer.hpp"
#include "graphics/qcg_unpack.hpp"
#include "graphics/worker_pool.hpp"
#include "support/recording_error_reporter.hpp"
#include "support/recording_message_sink.hpp"

namespace qalen::graphics::testing {

// A decoder's surroundings: recording sinks, an allocator, a pool with the unpack jobs, the linked libraries.
struct DecodeRig {
    // Registers the QCG unpack jobs on the pool before any worker starts, then starts `workers`
    // threads. The hostile-input test asks for 2 workers; the other tests keep the default of 1.
    explicit DecodeRig(int workers = 1) {
        register_qcg_unpack_jobs(pool);
        pool.start_workers(workers);
    }
    qalen::testing::RecordingErrorReporter errors;
    qalen::testing::RecordingMessageSink messages;
    // Members are built in declaration order. The allocator and `context` hold references to the
    // members above them, so the recorders, the pool and the libraries must stay declared before
    // both.
    PixelAllocator allocator{errors, messages};
    WorkerPool pool;
    data::SupportLibraries libraries = data::linkedSupportLibraries();
    DecodeContext context{allocator, errors, messages, pool, libraries};

    // Decodes a whole file as `type`; the picture, or nothing when the decoder failed.
    std::optional<DecodedImage> decode(data::FileType type, const Bytes& file) {
        DecodedImage image;
        // The file name and layer name handed to the decoder are fixed. A false return yields
        // nullopt, and whatever the decoder left in `image` is dropped.
        if (!decode_image(context, type, file, "test.img", "LAYER", image)) return std::nullopt;
        return image;
    }
    // The error codes the rig's reporter recorded, in the order they were reported; messages are
    // kept apart in `messages`.
    std::vector<int> codes() const { return errors.codes(); }

    // The direct messages shown (the texts under test are ASCII, the same in CP932).
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : messages.messages) out.push_back(m.text);
        return out;
    }
};

// Appends the low `bytes` bytes of `value`, least significant first, and drops the higher ones.
// For example, put_le(out, 0x1234, 2) appends 0x34, then 0x12.
inline void put_le(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A deterministic test picture: varied colours, a few fully transparent pixels and soft alpha.
inline std::uint32_t test_pixel(int x, int y, bool alpha = true) {
    // Scrambles x and y with multiplications and xor-shifts, so neighbouring pixels differ in
    // every colour byte. The same (x, y) always gives the same value.
    std::uint32_t v =
        static_cast<std::uint32_t>(x * 2654435761u) ^ static_cast<std::uint32_t>(y * 40503u + 7);
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    // Without alpha, the top byte is forced to 0xFF and all 24 colour bits are kept.
    if (!alpha) return v | 0xFF000000u;
    // Alpha is 0 where (x + y) % 5 == 0, for example (0,0) and (2,3). Otherwise it is 0x80 where
    // (x * 7 + y) % 3 == 0: at (1,2), 7 + 2 = 9, so 0x80. Everything else gets 0xFF. Because of
    // (0,0), every picture made with alpha has a transparent top-left pixel.
    const std::uint32_t a = (x + y) % 5 == 0 ? 0 : (x * 7 + y) % 3 == 0 ? 0x80 : 0xFF;
    return (v & 0x00FFFFFFu) | a << 24;
}

inline std::vector<std::uint32_t> test_picture(int width, int height, bool alpha = true) {
    // The size is computed in size_t so width × height cannot overflow int. A zero width or height
    // gives an empty vector.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = test_pixel(x, y, alpha);
    return pixels;
}

// The pixels of a picture, top-down.
inline std::vector<std::uint32_t> pixels_of(const PixelBuffer& picture) {
    // Reads pixelCount() words from data() as one run, so this relies on the buffer's rows lying
    // back to back.
    return std::vector<std::uint32_t>(picture.data(), picture.data() + picture.pixelCount());
}

// --- BMP ---
struct BmpLayout {
    int width = 4;
    int height = 3;
    int bits = 24;                       // 1, 4, 8, 16, 24 or 32
    std::vector<std::uint32_t> palette;  // B, G, R, x quads (alpha ignored by readers)
    // Written to the header verbatim; make_bmp never substitutes 2^bits itself.
    std::uint32_t usedColours = 0;       // the header's count; 0 means 2^bits
    // Goes into the header as given, but the rows below are always laid out uncompressed.
    std::uint32_t compression = 0;
    // For indexed depths the colour index, otherwise the pixel (0xAARRGGBB); (x, y) top-down.
    std::function<std::uint32_t(int, int)> value = [](int x, int y) { return test_pixel(x, y); };
};

// Rows bottom-up, each padded to 4 bytes; the palette directly after the 40-byte header.
inline Bytes make_bmp(const BmpLayout& s) {
    // Each row's bit count is rounded up to a multiple of 32, then expressed in bytes. For 17
    // pixels at 1 bit, (17 + 31) / 32 * 4 = 4 bytes. For 4 pixels at 24 bits, (96 + 31) / 32 * 4 =
    // 12 bytes, with no padding.
    const std::size_t stride = (static_cast<std::size_t>(s.width) * s.bits + 31) / 32 * 4;
    // 54 is the 14-byte file header plus the 40-byte info header, and each palette entry takes 4
    // bytes. A 16-entry palette puts the pixels at 118.
    const std::size_t offset = 54 + s.palette.size() * 4;
    Bytes out{'B', 'M'};
    // The whole file's size: everything before the pixels plus every padded row.
    put_le(out, offset + stride * s.height, 4);
    // Both reserved 16-bit fields, written as one zero dword.
    put_le(out, 0, 4);
    put_le(out, offset, 4);
    put_le(out, 40, 4);
    put_le(out, static_cast<std::uint32_t>(s.width), 4);
    // A positive height marks bottom-up rows, which is the order the loop below writes them.
    put_le(out, static_cast<std::uint32_t>(s.height), 4);
    put_le(out, 1, 2);
    put_le(out, s.bits, 2);
    put_le(out, s.compression, 4);
    // The pixel data's size, padding included.
    put_le(out, stride * s.height, 4);
    // Horizontal resolution in pixels per metre; the next line writes the same value for vertical.
    put_le(out, 2835, 4);
    put_le(out, 2835, 4);
    put_le(out, s.usedColours, 4);
    // The important-colours count; 0 counts every colour.
    put_le(out, 0, 4);
    for (std::uint32_t quad : s.palette) put_le(out, quad & 0x00FFFFFFu, 4);
    for (int j = 0; j < s.height; ++j) {
        // File row j holds picture row height − 1 − j, so the first row stored is the bottom one.
        const int y = s.height - 1 - j;
        Bytes row(stride, 0);
        for (int x = 0; x < s.width; ++x) {
            const std::uint32_t v = s.value(x, y);
            if (s.bits < 8) {
                const int perByte = 8 / s.bits;
                // The leftmost pixel goes in the highest bits. At 4 bits, x = 0 shifts by 8 − 4 =
                // 4 (high nibble) and x = 1 shifts by 0. At 1 bit, x = 0 lands in bit 7. Rows
                // start zeroed because values are OR-ed in.
                row[x / perByte] |= static_cast<std::uint8_t>(v << (8 - s.bits * (x % perByte + 1)));
            } else {
                // Bytes are taken from the low end of the value. At 24 bits, 0xFF112233 becomes 33
                // 22 11 (B, G, R). At 32 bits the alpha byte follows, and at 16 bits only the low
                // two bytes are written.
                for (int b = 0; b < s.bits / 8; ++b)
                    row[x * (s.bits / 8) + b] = static_cast<std::uint8_t>(v >> (8 * b));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// --- GIF (through giflib's encoder) ---
struct GifFrameLayout {
    int left = 0, top = 0, width = 4, height = 3;
    bool interlace = false;
    std::optional<int> transparentIndex;  // a graphic control block before the frame when set (or delay set)
    int delay = 0;
    int disposal = 0;
    std::vector<std::uint32_t> localColours;  // 0xRRGGBB; empty for none
    // Cycles through indices 0..15, so a table of at least 16 colours is needed; for example (1,1)
    // gives (3 + 5) % 16 = 8.
    std::function<int(int, int)> index = [](int x, int y) { return (x * 3 + y * 5) % 16; };
};
inline GifFrameLayout gif_frame(int left, int top, int width, int height, bool interlace = false) {
    GifFrameLayout f;
    // Comma expressions: one statement that sets all five fields.
    f.left = left, f.top = top, f.width = width, f.height = height, f.interlace = interlace;
    return f;
}
struct GifLayout {
    int width = 4, height = 3;
    std::vector<std::uint32_t> globalColours;  // 0xRRGGBB, a power of two entries (or empty)
    std::optional<int> loopCount;              // a looping application extension when set
    // One default frame: 4×3 at (0,0), which exactly covers the default 4×3 screen.
    std::vector<GifFrameLayout> frames{GifFrameLayout{}};
};

inline ColorMapObject* gif_map(const std::vector<std::uint32_t>& colours) {
    // An empty list means no table, so the descriptor is written without one. Each non-null result
    // is freed by the caller with GifFreeMapObject.
    if (colours.empty()) return nullptr;
    std::vector<GifColorType> entries;
    for (std::uint32_t c : colours)
        entries.push_back({static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                           static_cast<GifByteType>(c)});
    // Each 0xRRGGBB entry has been split into its red, green and blue bytes above.
    return GifMakeMapObject(static_cast<int>(colours.size()), entries.data());
}

inline std::vector<std::uint32_t> gif_palette(int count) {
    std::vector<std::uint32_t> out;
    // A deterministic, caller-sized list of 24-bit colours: i = 0 gives 0x102030 and i = 1 gives
    // 0x141227. The BMP fixtures use it for palettes as well.
    for (int i = 0; i < count; ++i) out.push_back((i * 0x3F1F7u + 0x102030u) & 0xFFFFFFu);
    return out;
}

inline Bytes make_gif(const GifLayout& layout) {
    Bytes out;
    int error = 0;
    // The stateless lambda converts to giflib's output-function pointer. It reaches `out` through
    // UserData and returns `length`, which reports every byte as written.
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int length) {
            auto* target = static_cast<Bytes*>(g->UserData);
            target->insert(target->end(), data, data + length);
            return length;
        },
        &error);
    // Selects the GIF89a signature, which the extensions written below belong to.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = gif_map(layout.globalColours);
    // The screen is written with colour resolution 8, background index 0 and the global table, if
    // any.
    EGifPutScreenDesc(gif, layout.width, layout.height, 8, 0, global);
    GifFreeMapObject(global);
    // The looping block is 19 bytes in the file: introducer, label and the 11 size byte (3), the
    // 11 identifier bytes, the 3-byte sub-block with its size byte (4), and the terminator (1).
    // The hostile-input test relies on this count.
    if (layout.loopCount) {
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        // Sub-block id 1, then the count little-endian: a loopCount of 3 gives {1, 3, 0}.
        const unsigned char loop[3] = {1, static_cast<unsigned char>(*layout.loopCount & 0xFF),
                                       static_cast<unsigned char>(*layout.loopCount >> 8)};
        EGifPutExtensionBlock(gif, 3, loop);
        EGifPutExtensionTrailer(gif);
    }
    for (const GifFrameLayout& f : layout.frames) {
        // An optional holding 0 still counts as set. A zero delay or zero disposal with no
        // transparent index writes no control block.
        if (f.transparentIndex || f.delay || f.disposal) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = f.disposal;
            gcb.DelayTime = f.delay;
            gcb.TransparentColor = f.transparentIndex.value_or(NO_TRANSPARENT_COLOR);
            GifByteType block[4];
            // Packs the control block into its 4 data bytes. With introducer, label, size byte and
            // terminator, it takes 8 bytes in the file.
            EGifGCBToExtension(&gcb, block);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
        }
        ColorMapObject* local = gif_map(f.localColours);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local);
        GifFreeMapObject(local);
        // giflib writes lines in the order given: interlaced frames are handed over pass by pass.
        std::vector<int> order;
        if (f.interlace) {
            // The four GIF interlace passes. With height 5 the order is 0, 4, 2, 1, 3.
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < f.height; y += step) order.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y) order.push_back(y);
        }
        // One line buffer is reused for every row. Each index is narrowed to GifPixelType.
        std::vector<GifPixelType> line(static_cast<std::size_t>(f.width));
        for (int y : order) {
            for (int x = 0; x < f.width; ++x) line[x] = static_cast<GifPixelType>(f.index(x, y));
            EGifPutLine(gif, line.data(), f.width);
        }
        // giflib keeps its copy of a frame's local table until the next frame overwrites it (and leaks it).
        if (gif->Image.ColorMap) {
            GifFreeMapObject(gif->Image.ColorMap);
            gif->Image.ColorMap = nullptr;
        }
    }
    // Writes the trailer and releases the handle, so `gif` must not be used afterwards.
    EGifCloseFile(gif, &error);
    return out;
}

// --- PNG (libpng's writer) ---
struct PngLayout {
    int width = 5, height = 4;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlace = false;
    std::vector<std::uint32_t> palette;              // 0xRRGGBB, for palette pictures
    std::vector<std::uint8_t> paletteAlpha;          // tRNS of a palette picture
    std::optional<std::uint32_t> transparentColour;  // tRNS of grey (value) or RGB (0xRRGGBB) pictures
    // Has no default, unlike BmpLayout's, so every caller must set it. Calling it empty throws
    // std::bad_function_call.
    std::function<std::uint32_t(int, int)> value;    // pixel 0xAARRGGBB (grey: low byte; palette: index)
};

inline Bytes make_png(const PngLayout& s) {
    Bytes out;
    // Passes no error or warning callbacks, so libpng's defaults apply.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Appends each chunk libpng emits to `out`; no flush function is given.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* target = static_cast<Bytes*>(png_get_io_ptr(p));
            target->insert(target->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colourType,
                 s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (std::uint32_t c : s.palette)
        palette.push_back(
            {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
    // A PLTE chunk is written only when colours are given.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    std::vector<png_byte> alphas(s.paletteAlpha.begin(), s.paletteAlpha.end());
    png_color_16 colour{};
    if (s.transparentColour) {
        const std::uint32_t c = *s.transparentColour;
        // Widens 8-bit values for 16-bit pictures: 0x80 × 257 = 0x8080. Grey and blue both come
        // from the low byte; libpng uses the grey slot for grey pictures and red/green/blue for
        // RGB.
        const int scale = s.bitDepth == 16 ? 257 : 1;
        colour.gray = static_cast<png_uint_16>((c & 0xFF) * scale);
        colour.red = static_cast<png_uint_16>(((c >> 16) & 0xFF) * scale);
        colour.green = static_cast<png_uint_16>(((c >> 8) & 0xFF) * scale);
        colour.blue = static_cast<png_uint_16>((c & 0xFF) * scale);
    }
    // A palette picture passes its alpha list and grey/RGB pictures pass the colour; with neither,
    // no tRNS chunk is written.
    if (!alphas.empty() || s.transparentColour)
        png_set_tRNS(png, info, alphas.empty() ? nullptr : alphas.data(), static_cast<int>(alphas.size()),
                     s.transparentColour ? &colour : nullptr);
    png_write_info(png, info);
    // Read after png_write_info. It gives 1 for palette and grey, 2 for grey with alpha, 3 for RGB
    // and 4 for RGBA.
    const int channels = png_get_channels(png, info);
    const int sampleBytes = s.bitDepth == 16 ? 2 : 1;
    std::vector<std::vector<png_byte>> rows(
        static_cast<std::size_t>(s.height),
        std::vector<png_byte>(static_cast<std::size_t>(s.width) * channels * sampleBytes + 1));
    for (int y = 0; y < s.height; ++y) {
        std::vector<png_byte>& row = rows[y];
        // Packed samples are OR-ed into the row, so it must start at zero.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < s.width; ++x) {
            const std::uint32_t v = s.value(x, y);
            if (s.colourType == PNG_COLOR_TYPE_PALETTE ||
                (s.colourType == PNG_COLOR_TYPE_GRAY && s.bitDepth < 8)) {
                const int perByte = 8 / s.bitDepth;
                // Packed MSB-first, with the pixel's low byte as the sample or index. At depth 2,
                // four pixels share a byte: x = 5 goes into byte 1, shifted by 8 − 2 × 2 = 4. An
                // 8-bit palette index has a shift of 0 and fills its byte.
                row[x / perByte] |= static_cast<png_byte>((v & 0xFF) << (8 - s.bitDepth * (x % perByte + 1)));
                continue;
            }
            // Grey takes the low (blue) byte, grey with alpha adds the top byte, RGB takes R, G,
            // B, and the default case writes R, G, B, A.
            std::vector<std::uint8_t> samples;
            switch (s.colourType) {
                case PNG_COLOR_TYPE_GRAY:
                    samples = {static_cast<std::uint8_t>(v)};
                    break;
                case PNG_COLOR_TYPE_GRAY_ALPHA:
                    samples = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24)};
                    break;
                case PNG_COLOR_TYPE_RGB:
                    samples = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v)};
                    break;
                default:
                    samples = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24)};
                    break;
            }
            for (std::size_t c = 0; c < samples.size(); ++c) {
                // 16-bit samples repeat the byte, so dropping the low byte gives it back.
                for (int b = 0; b < sampleBytes; ++b) row[(x * channels + c) * sampleBytes + b] = samples[c];
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // png_write_image takes the whole picture, so libpng produces the Adam7 passes itself from
    // these full rows.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    // Frees both structures; `out` already holds every byte written.
    png_destroy_write_struct(&png, &info);
    return out;
}

// --- JPEG (libjpeg's compressor) ---
inline Bytes make_jpeg(int width, int height, bool grey, int quality = 90) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The standard error manager's default error exit ends the process rather than returning here.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output with malloc and sets `buffer` and `size` when compression
    // finishes. The copy is made below before the buffer is released with std::free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = grey ? 1 : 3;
    // The component count and colour space must be set before jpeg_set_defaults, which bases its
    // choices on them.
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * info.input_components);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x) {
            // Coordinates are divided by 4, so each 4×4 block shares one opaque colour: rows 0..3
            // at x 0..3 all get test_pixel(0, 0). Grey uses that colour's blue byte.
            const std::uint32_t p = test_pixel(x / 4, static_cast<int>(info.next_scanline) / 4, false);
            if (grey) {
                row[x] = static_cast<unsigned char>(p);
            } else {
                row[x * 3] = static_cast<unsigned char>(p >> 16);
                row[x * 3 + 1] = static_cast<unsigned char>(p >> 8);
                row[x * 3 + 2] = static_cast<unsigned char>(p);
            }
        }
        JSAMPROW r = row.data();
        // Writes one row; next_scanline advances, which ends the loop after the last row.
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// --- WebP (libwebp's encoder) ---
inline Bytes make_webp(const std::vector<std::uint32_t>& pixels, int width, int height, bool lossless,
                       int quality = 90) {
    std::uint8_t* encoded = nullptr;
    // A uint32 0xAARRGGBB is stored as B, G, R, A bytes on a little-endian host, which is the
    // layout the BGRA encoders read.
    const auto* bgra = reinterpret_cast<const std::uint8_t*>(pixels.data());
    // The stride is width × 4 bytes. If the encoder returns a size of 0, the result is empty.
    const std::size_t size =
        lossless ? WebPEncodeLosslessBGRA(bgra, width, height, width * 4, &encoded)
                 : WebPEncodeBGRA(bgra, width, height, width * 4, static_cast<float>(quality), &encoded);
    Bytes out(encoded, encoded + size);
    // Releases libwebp's buffer once `out` holds its own bytes.
    WebPFree(encoded);
    return out;
}

}  // namespace qalen::graphics::testing
