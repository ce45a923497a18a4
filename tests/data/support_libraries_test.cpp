/*
 * Tests the SupportLibraries wrappers against the linked libraries. For the PNG decoder it covers
 * BGRA output from each colour type and depth, the opaque flag, interlacing, short output buffers,
 * and refused or damaged files. It also covers the PNG encoder's round trip, the zlib and snappy
 * result codes, and the messages for missing entry points. Test PNGs are built directly with
 * libpng by writePng, then read back by decode, which calls the decoder's preload, load and end in
 * that order.
 */
#include "data/support_libraries.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>

#include "data/pack_fixture.hpp"

namespace qalen::data {
namespace {

using test::bytesOf;
using test::patternBytes;

// Writes a PNG of any colour type and depth with libpng itself, for decoder inputs the engine never writes.
struct PngPicture {
    int width = 2, height = 2;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    int interlace = PNG_INTERLACE_NONE;
    std::vector<Bytes> rows;  // raw rows in the file's own format
    std::vector<png_color> palette;
    Bytes transparency;  // palette alpha values
    // A grey or RGB value keyed as fully transparent, written through tRNS together with any
    // palette alphas.
    std::optional<png_color_16> transparentColour;
    double gamma = 0;  // written as a gAMA chunk when set
};

// libpng write callback: the io pointer given to png_set_write_fn is the output Bytes, and each
// chunk of encoded output is appended to it.
void appendTo(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

Bytes writePng(const PngPicture& wanted) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back to this point, so the structs are freed here and an
    // empty buffer is returned with a test failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "test PNG could not be written";
        return {};
    }
    png_set_write_fn(png, &out, appendTo, nullptr);
    png_set_IHDR(png, info, wanted.width, wanted.height, wanted.bitDepth, wanted.colourType, wanted.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!wanted.palette.empty())
        png_set_PLTE(png, info, wanted.palette.data(), static_cast<int>(wanted.palette.size()));
    // One tRNS call carries both forms; whichever is unset is passed as null.
    if (!wanted.transparency.empty() || wanted.transparentColour) {
        png_color_16 colour = wanted.transparentColour.value_or(png_color_16{});
        png_set_tRNS(png, info, wanted.transparency.empty() ? nullptr : wanted.transparency.data(),
                     static_cast<int>(wanted.transparency.size()),
                     wanted.transparentColour ? &colour : nullptr);
    }
    // A gamma of zero or below writes no gAMA chunk.
    if (wanted.gamma > 0) png_set_gAMA(png, info, wanted.gamma);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // libpng takes non-const row pointers, but only reads the rows while writing.
    for (const Bytes& r : wanted.rows) rows.push_back(const_cast<png_bytep>(r.data()));
    // png_write_image runs the interlace passes itself, so Adam7 pictures need nothing extra here.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct Decoded {
    int result = -1;
    int width = 0, height = 0;
    std::uint8_t opaque = 0;
    Bytes pixels;  // B, G, R, A
};

Decoded decode(const SupportLibraries& libs, const Bytes& file, int loadHeight = -1) {
    Decoded d;
    auto decoder = libs.pngDecoder();
    d.result = decoder->preload("test.png", file, d.width, d.height, d.opaque);
    if (d.result != kPngOk) return d;
    int rows = loadHeight < 0 ? d.height : loadHeight;
    // The 0xCD fill makes any byte that load leaves unwritten stand out against the expected
    // pixels. The stride is width * 4, and the row count comes from loadHeight when one is given.
    d.pixels.assign(static_cast<std::size_t>(d.width) * 4 * rows, 0xCD);
    EXPECT_TRUE(decoder->load(d.pixels.data(), rows, static_cast<std::size_t>(d.width) * 4));
    decoder->end();
    return d;
}

TEST(PngDecoder, FormatsBecomeBgra) {
    SupportLibraries libs = linkedSupportLibraries();
    struct Case {
        const char* what;
        PngPicture wanted;
        Bytes expected;  // two pixels of the first row
        bool opaque;
    };
    auto wanted = [](int type, int depth, std::vector<Bytes> rows) {
        PngPicture s;
        s.width = 2;
        s.height = 1;
        s.colourType = type;
        s.bitDepth = depth;
        s.rows = std::move(rows);
        return s;
    };
    // Index 0 takes alpha 128 from the single tRNS entry; index 1 has no entry and decodes with
    // alpha 255.
    PngPicture palette = wanted(PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}});
    palette.palette = {{10, 20, 30}, {40, 50, 60}};
    palette.transparency = {128};
    PngPicture greyKey = wanted(PNG_COLOR_TYPE_GRAY, 8, {{7, 9}});
    // The last png_color_16 member is the grey value, so grey 9 is the transparent key and the
    // second pixel decodes with alpha 0.
    greyKey.transparentColour = png_color_16{0, 0, 0, 0, 9};
    PngPicture withGamma = wanted(PNG_COLOR_TYPE_RGB, 8, {{100, 150, 200, 1, 2, 3}});
    withGamma.gamma = 1.0 / 2.2;
    // Expected bytes are B, G, R, A, so RGB 1,2,3 becomes 3,2,1,255. 16-bit samples keep their
    // high byte (1,0xFF decodes as 1). The 1-bit row 0x40 holds pixels 0 and 1, which scale to 0
    // and 255. The gamma case expects the bytes unchanged.
    const Case cases[] = {
        {"RGB", wanted(PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}}), {3, 2, 1, 255, 6, 5, 4, 255}, true},
        {"RGBA",
         wanted(PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 4, 5, 6, 7, 8}}),
         {3, 2, 1, 4, 7, 6, 5, 8},
         false},
        {"grey", wanted(PNG_COLOR_TYPE_GRAY, 8, {{7, 200}}), {7, 7, 7, 255, 200, 200, 200, 255}, true},
        {"grey and alpha",
         wanted(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{7, 50, 9, 60}}),
         {7, 7, 7, 50, 9, 9, 9, 60},
         false},
        {"grey with a transparent value", greyKey, {7, 7, 7, 255, 9, 9, 9, 0}, false},
        {"palette with transparency", palette, {30, 20, 10, 128, 60, 50, 40, 255}, false},
        {"16-bit RGB",
         wanted(PNG_COLOR_TYPE_RGB, 16, {{1, 0xFF, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}}),
         {3, 2, 1, 255, 6, 5, 4, 255},
         true},
        {"1-bit grey", wanted(PNG_COLOR_TYPE_GRAY, 1, {{0x40}}), {0, 0, 0, 255, 255, 255, 255, 255}, true},
        {"a gamma chunk changes nothing", withGamma, {200, 150, 100, 255, 3, 2, 1, 255}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decoded d = decode(libs, writePng(c.wanted));
        ASSERT_EQ(d.result, kPngOk);
        EXPECT_EQ(d.width, 2);
        EXPECT_EQ(d.height, 1);
        // Opaque is expected exactly for the cases with neither an alpha channel nor a tRNS chunk.
        EXPECT_EQ(d.opaque != 0, c.opaque);
        EXPECT_EQ(Bytes(d.pixels.begin(), d.pixels.begin() + 8), c.expected);
    }
}

TEST(PngDecoder, InterlacedImagesAndShortBuffers) {
    SupportLibraries libs = linkedSupportLibraries();
    PngPicture s;
    s.width = 9;
    s.height = 9;
    s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    s.interlace = PNG_INTERLACE_ADAM7;
    Bytes expected;
    for (int y = 0; y < 9; ++y) {
        Bytes row;
        for (int x = 0; x < 9; ++x) {
            // Every pixel differs by position, so a row put in the wrong pass or place would not
            // match.
            std::uint8_t r = static_cast<std::uint8_t>(x * 20), g = static_cast<std::uint8_t>(y * 20), b = 77,
                         a = 200;
            row.insert(row.end(), {r, g, b, a});
            expected.insert(expected.end(), {b, g, r, a});
        }
        s.rows.push_back(row);
    }
    Bytes file = writePng(s);
    Decoded whole = decode(libs, file);
    ASSERT_EQ(whole.result, kPngOk);
    EXPECT_EQ(whole.pixels, expected);
    Decoded part = decode(libs, file, 4);  // room for four rows only: the rest is decoded and dropped
    ASSERT_EQ(part.result, kPngOk);
    // The whole four-row buffer must be overwritten, since any leftover 0xCD byte would differ.
    EXPECT_EQ(part.pixels, Bytes(expected.begin(), expected.begin() + 9 * 4 * 4));
}

TEST(PngDecoder, RefusedInputs) {
    SupportLibraries libs = linkedSupportLibraries();
    Bytes wide;
    // One zero buffer is large enough for both the 8193 x 1 and the 1 x 8193 picture.
    std::vector<std::uint8_t> pixels(8193 * 4, 0);
    ASSERT_TRUE(libs.pngEncode(pixels.data(), 8193, 1, pixels.size(), false, 1, wide));
    Bytes tall;
    ASSERT_TRUE(libs.pngEncode(pixels.data(), 1, 8193, 4, false, 1, tall));
    Bytes small;
    // The valid 2 x 2 file `small` supplies the truncated prefixes and the cut-short data below.
    ASSERT_TRUE(libs.pngEncode(pixels.data(), 2, 2, 8, false, 1, small));
    struct Case {
        const char* what;
        Bytes file;
        int result;
    };
    const Case cases[] = {
        {"8193 wide", wide, kPngTooLarge},
        {"8193 tall", tall, kPngTooLarge},
        {"not a PNG", bytesOf("GIF89a not a png at all"), kPngUnreadable},
        {"empty", Bytes(), kPngUnreadable},
        {"signature only", Bytes(small.begin(), small.begin() + 8), kPngUnreadable},
        {"cut inside the header", Bytes(small.begin(), small.begin() + 20), kPngUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto decoder = libs.pngDecoder();
        int w = 0, h = 0;
        std::uint8_t opaque = 0;
        EXPECT_EQ(decoder->preload("x.png", c.file, w, h, opaque), c.result);
    }
    // Image data cut short: the header reads, the load reports the damage and leaves the rest transparent.
    Bytes cut(small.begin(), small.end() - 20);
    auto decoder = libs.pngDecoder();
    int w = 0, h = 0;
    std::uint8_t opaque = 0;
    // Dropping the last 20 bytes leaves the header whole, so preload succeeds and the damage
    // appears only in load. The 16-byte buffer fits 2 x 2 BGRA pixels at stride 8.
    ASSERT_EQ(decoder->preload("x.png", cut, w, h, opaque), kPngOk);
    Bytes out(16, 0xCD);
    EXPECT_FALSE(decoder->load(out.data(), h, 8));
    decoder->end();
    decoder->end();  // ending twice is harmless
}

TEST(PngEncoder, RoundTrip) {
    SupportLibraries libs = linkedSupportLibraries();
    const int w = 5, h = 3;
    Bytes pixels(static_cast<std::size_t>(w) * 4 * h);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37);
    for (bool alpha : {true, false}) {
        Bytes file;
        ASSERT_TRUE(libs.pngEncode(pixels.data(), w, h, w * 4, alpha, 9, file));
        Decoded d = decode(libs, file);
        ASSERT_EQ(d.result, kPngOk);
        EXPECT_EQ(d.opaque != 0, !alpha);
        Bytes expected = pixels;
        // Encoded without alpha, the picture decodes as opaque with every alpha byte 255, whatever
        // the source held there.
        if (!alpha)
            for (std::size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
        EXPECT_EQ(d.pixels, expected);
    }
    Bytes file;
    // A zero width is refused, and so is level 10, while levels 1 and 9 succeed above.
    EXPECT_FALSE(libs.pngEncode(pixels.data(), 0, 1, 4, true, 9, file));
    EXPECT_FALSE(libs.pngEncode(pixels.data(), w, h, w * 4, true, 10, file));
}

TEST(Compression, ResultCodes) {
    SupportLibraries libs = linkedSupportLibraries();
    Bytes data = patternBytes(10000);
    Bytes packed;
    ASSERT_EQ(zlibDeflate(libs, data, 9, packed), kZlibOk);
    Bytes out(data.size());
    std::size_t produced = 0;
    EXPECT_EQ(zlibInflate(libs, packed, out.data(), out.size(), produced), kZlibOk);
    EXPECT_EQ(produced, data.size());
    EXPECT_EQ(out, data);
    // One byte too little room is reported as a buffer error, not as a data error.
    EXPECT_EQ(zlibInflate(libs, packed, out.data(), out.size() - 1, produced), kZlibBufferError);
    Bytes broken = packed;
    broken[broken.size() / 2] ^= 0xFF;
    // Both a corrupted byte and a stream cut after ten bytes are reported as data errors.
    EXPECT_EQ(zlibInflate(libs, broken, out.data(), out.size(), produced), kZlibDataError);
    EXPECT_EQ(zlibInflate(libs, Bytes(packed.begin(), packed.begin() + 10), out.data(), out.size(), produced),
              kZlibDataError);

    std::size_t room = libs.snappyCompressedLength(data.size());
    Bytes snappy(room);
    ASSERT_EQ(libs.snappyCompress(data.data(), data.size(), snappy.data(), room), kSnappyOk);
    std::size_t length = 0;
    ASSERT_EQ(libs.snappyUncompressedLength(snappy.data(), room, length), kSnappyOk);
    EXPECT_EQ(length, data.size());
    // An output capacity one byte short of the data does not return kSnappyOk; the exact size
    // does.
    std::size_t small = data.size() - 1;
    EXPECT_NE(libs.snappyUncompress(snappy.data(), room, out.data(), small), kSnappyOk);
    std::size_t enough = out.size();
    EXPECT_EQ(libs.snappyUncompress(snappy.data(), room, out.data(), enough), kSnappyOk);
    EXPECT_EQ(out, data);
}

TEST(SupportLibraries, MissingEntryPoints) {
    SupportLibraries libs = linkedSupportLibraries();
    EXPECT_TRUE(missingEntryPointMessages(libs).empty());
    EXPECT_TRUE(snappyAvailable(libs));
    // Clearing two entry points yields one message each. The zlib one is compared in full, and the
    // snappy one by its leading name and space.
    libs.zlibCompress = nullptr;
    libs.snappyUncompress = nullptr;
    std::vector<std::string> messages = missingEntryPointMessages(libs);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0],
              "QVZLB_PRELOAD \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42");
    EXPECT_EQ(messages[1].substr(0, 17), "QVSnp_Uncompress ");
    // Without snappyUncompress snappy counts as unavailable, and without zlibCompress zlibDeflate
    // does not report success.
    EXPECT_FALSE(snappyAvailable(libs));
    Bytes packed;
    EXPECT_NE(zlibDeflate(libs, bytesOf("x"), 9, packed), kZlibOk);
}

}  // namespace
}  // namespace qalen::data
