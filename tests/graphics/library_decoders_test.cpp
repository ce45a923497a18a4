// PNG, JPEG and WebP through their libraries: the pixels and flags the engine wants from each, and the
// library's failures turned into the engine's errors.
#include <gtest/gtest.h>

#include <webp/decode.h>

#include "base/error_codes.hpp"
#include "base/show_message.hpp"
#include "graphics/image_fixtures.hpp"

namespace qalen::graphics {
namespace {

using data::FileType;
using testing::DecodeRig;
using testing::make_png;
using testing::pixels_of;
using testing::PngLayout;

// Each case writes a PNG from its layout, decodes it and compares every pixel with the case's
// expected word, in which the alpha byte sits at the top (0xFF000000 marks opaque); the 16-bit and
// interlaced layouts expect the same words as their 8-bit, non-interlaced forms.
TEST(PngImages, EveryColourTypeBecomesBgraWithTheFilesOwnValues) {
    auto rgba = [](int x, int y) { return testing::test_pixel(x, y); };
    auto grey = [](int x, int y) {
        // The low byte is the grey level; the 0x7F top byte shows up only in the grey-and-alpha
        // case, e.g. (2, 1) gives 80 + 13 = 93, so 0x5D5D5D with alpha 0xFF for plain grey and
        // 0x7F for grey and alpha.
        return static_cast<std::uint32_t>((x * 40 + y * 13) & 0xFF) | 0x7F000000u;
    };
    const std::vector<std::uint32_t> palette = testing::gif_palette(16);
    // Indices cycle through the 16 palette entries, which fit a 4-bit depth, e.g. (3, 7) gives 17
    // % 16 = 1.
    auto index = [](int x, int y) { return static_cast<std::uint32_t>((x + 2 * y) % 16); };
    struct Case {
        const char* name;
        PngLayout layout;
        bool hasAlpha;
        std::function<std::uint32_t(int, int)> expected;
    };
    auto layout = [](int type, int depth, std::function<std::uint32_t(int, int)> value,
                     bool interlace = false) {
        PngLayout s;
        s.colourType = type;
        s.bitDepth = depth;
        s.value = std::move(value);
        s.interlace = interlace;
        return s;
    };
    PngLayout paletted = layout(PNG_COLOR_TYPE_PALETTE, 4, index);
    paletted.palette = palette;
    PngLayout palettedAlpha = paletted;
    // tRNS gives alpha to the first four palette entries only; entries 4 to 15 stay opaque, as the
    // expected lambda for this case reads it.
    palettedAlpha.paletteAlpha = {0, 0x40, 0xFF, 0x80};
    PngLayout rgbKey = layout(PNG_COLOR_TYPE_RGB, 8, rgba);
    // The colour key is the RGB of the test pixel at (1, 1) without its alpha; only pixels with
    // exactly that RGB should come out with alpha 0.
    rgbKey.transparentColour = testing::test_pixel(1, 1) & 0xFFFFFF;
    // A file without an alpha channel must decode with alpha forced to 0xFF and hasAlpha false,
    // while grey samples are copied into all three colour bytes.
    const Case cases[] = {
        {"rgb", layout(PNG_COLOR_TYPE_RGB, 8, rgba), false,
         [&](int x, int y) { return rgba(x, y) | 0xFF000000u; }},
        {"rgba", layout(PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba), true, rgba},
        {"rgba 16-bit", layout(PNG_COLOR_TYPE_RGB_ALPHA, 16, rgba), true, rgba},
        {"rgba interlaced", layout(PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba, true), true, rgba},
        {"grey", layout(PNG_COLOR_TYPE_GRAY, 8, grey), false,
         [&](int x, int y) { return (grey(x, y) & 0xFF) * 0x010101u | 0xFF000000u; }},
        {"grey 16-bit interlaced", layout(PNG_COLOR_TYPE_GRAY, 16, grey, true), false,
         [&](int x, int y) { return (grey(x, y) & 0xFF) * 0x010101u | 0xFF000000u; }},
        {"grey and alpha", layout(PNG_COLOR_TYPE_GRAY_ALPHA, 8, grey), true,
         [&](int x, int y) { return (grey(x, y) & 0xFF) * 0x010101u | 0x7F000000u; }},
        {"palette", paletted, false, [&](int x, int y) { return palette[index(x, y)] | 0xFF000000u; }},
        {"palette and tRNS", palettedAlpha, true,
         [&](int x, int y) {
             const std::uint32_t i = index(x, y);
             const std::uint32_t a =
                 i < palettedAlpha.paletteAlpha.size() ? palettedAlpha.paletteAlpha[i] : 0xFF;
             return palette[i] | a << 24;
         }},
        {"rgb and tRNS", rgbKey, true,
         [&](int x, int y) {
             const std::uint32_t c = rgba(x, y) & 0xFFFFFF;
             return c | (c == *rgbKey.transparentColour ? 0 : 0xFF000000u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case, so codes and messages recorded by one case never show up in
        // another.
        DecodeRig rig;
        auto image = rig.decode(FileType::Png, make_png(c.layout));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->hasAlpha, c.hasAlpha);
        // ASSERT here stops the case before the pixel loop can index past a buffer of the wrong
        // size.
        ASSERT_EQ(image->pixels.width(), c.layout.width);
        ASSERT_EQ(image->pixels.height(), c.layout.height);
        for (int y = 0; y < c.layout.height; ++y)
            for (int x = 0; x < c.layout.width; ++x)
                EXPECT_EQ(image->pixels.row(y)[x], c.expected(x, y)) << x << "," << y;
    }
}

// Each refusal must fail the decode and report exactly the listed error codes, in order, with no
// extra ones.
TEST(PngImages, RefusalsReportTheirErrors) {
    PngLayout wide;
    // A width far past the size limit must be reported as kImageTooLarge, not as an undecodable
    // file.
    wide.width = 9000;
    wide.height = 1;
    wide.value = [](int, int) { return 0u; };
    PngLayout small;
    small.value = [](int x, int y) { return testing::test_pixel(x, y); };
    Bytes damaged = make_png(small);
    damaged.resize(damaged.size() - 30);  // the image data cut short
    struct Case {
        const char* name;
        Bytes file;
        std::vector<int> codes;
    };
    // A BMP handed to the PNG decoder and a truncated PNG both end as kPngUndecodable.
    const Case cases[] = {
        {"too wide", make_png(wide), {error_code::kImageTooLarge}},
        {"not a PNG", testing::make_bmp({}), {error_code::kPngUndecodable}},
        {"image data cut short", damaged, {error_code::kPngUndecodable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeRig rig;
        EXPECT_FALSE(rig.decode(FileType::Png, c.file));
        EXPECT_EQ(rig.codes(), c.codes);
    }
}

// libjpeg's own reading of the same file as R, G, B (or grey) samples, turned into pixels here.
std::vector<std::uint32_t> libjpeg_pixels(const Bytes& file) {
    // libjpeg's default error manager ends the process on a fatal error, so this reference reader
    // is used only on well-formed files from the fixture.
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    std::vector<std::uint32_t> out;
    // One scanline: the output width times 1 component for grey or 3 for colour.
    std::vector<unsigned char> row(std::size_t(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW r = row.data();
        // Each call reads one scanline and advances output_scanline, which ends the loop at
        // output_height.
        jpeg_read_scanlines(&info, &r, 1);
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            // A grey sample is copied into R, G and B; colour samples pack as R << 16 | G << 8 |
            // B, always with an opaque alpha byte.
            if (info.output_components == 1)
                out.push_back(0xFF000000u | row[x] * 0x010101u);
            else
                out.push_back(0xFF000000u | row[x * 3] << 16 | row[x * 3 + 1] << 8 | row[x * 3 + 2]);
        }
    }
    jpeg_finish_decompress(&info);
    // finish_decompress comes first, then destroy frees libjpeg's memory for this object.
    jpeg_destroy_decompress(&info);
    return out;
}

// The engine's pixels must equal libjpeg's own samples exactly; 37 x 21 is not a multiple of 8, so
// the image ends in partial blocks.
TEST(JpegImages, ColourAndGreyMatchLibjpegsSamples) {
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        const Bytes file = testing::make_jpeg(37, 21, grey);
        DecodeRig rig;
        auto image = rig.decode(FileType::Jpeg, file);
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->hasAlpha);
        EXPECT_EQ(pixels_of(image->pixels), libjpeg_pixels(file));
    }
}

TEST(JpegImages, RefusalsReportTheirErrors) {
    const Bytes good = testing::make_jpeg(16, 8, false);
    // The frame header (SOF0): its height and width follow the marker, length and precision.
    std::size_t sof = 0;
    // The first 0xFF 0xC0 pair is taken as the SOF0 marker.
    for (std::size_t i = 0; i + 1 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    // A JPEG starts with the SOI marker, so SOF0 can never be at offset 0, and 0 means it was not
    // found.
    ASSERT_NE(sof, 0u);
    Bytes wide = good;
    // After the marker (2 bytes), length (2) and precision (1) come height (2) and width (2);
    // 0x2001 is 8193.
    wide[sof + 7] = 0x20, wide[sof + 8] = 0x01;  // 8193, big-endian
    Bytes fourComponents = good;
    // The byte after the width is the component count, and 4 components must be refused.
    fourComponents[sof + 9] = 4;
    struct Case {
        const char* name;
        Bytes file;
        std::vector<int> codes;
    };
    // An oversized JPEG reports kImageTooLarge followed by kJpegUndecodable, two codes where PNG
    // reports one.
    const Case cases[] = {
        {"too wide", wide, {error_code::kImageTooLarge, error_code::kJpegUndecodable}},
        {"four components", fourComponents, {error_code::kJpegUndecodable}},
        {"not a JPEG", testing::make_bmp({}), {error_code::kJpegUndecodable}},
        {"empty", Bytes{}, {error_code::kJpegUndecodable}},
        {"header only", Bytes(good.begin(), good.begin() + 20), {error_code::kJpegUndecodable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeRig rig;
        EXPECT_FALSE(rig.decode(FileType::Jpeg, c.file));
        EXPECT_EQ(rig.codes(), c.codes);
    }
}

// Both encodings must set hasAlpha; a lossless file must give back the picture exactly, and a
// lossy one libwebp's own decoding.
TEST(WebpImages, LosslessIsExactAndLossyMatchesLibwebpWithStraightAlpha) {
    const auto pixels = testing::test_picture(29, 17);
    for (bool lossless : {true, false}) {
        SCOPED_TRACE(lossless ? "lossless" : "lossy");
        const Bytes file = testing::make_webp(pixels, 29, 17, lossless);
        DecodeRig rig;
        auto image = rig.decode(FileType::Webp, file);
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->hasAlpha);
        if (lossless) {
            // The encoder may change the colour under fully transparent pixels; the loader greys them anyway.
            std::vector<std::uint32_t> expected = pixels, actual = pixels_of(image->pixels);
            // Both sides are normalised, so only the colour under fully transparent pixels is
            // ignored.
            normalise_transparent_pixels(expected.data(), expected.size());
            normalise_transparent_pixels(actual.data(), actual.size());
            EXPECT_EQ(actual, expected);
        } else {
            int w = 0, h = 0;
            // libwebp writes B, G, R, A bytes per pixel, which the memcpy below takes as the same
            // 32-bit words the loader produces.
            std::uint8_t* reference = WebPDecodeBGRA(file.data(), file.size(), &w, &h);
            ASSERT_NE(reference, nullptr);
            std::vector<std::uint32_t> expected(std::size_t(w) * h);
            std::memcpy(expected.data(), reference, expected.size() * 4);
            // The copy is made before WebPFree releases libwebp's buffer.
            WebPFree(reference);
            EXPECT_EQ(pixels_of(image->pixels), expected);
        }
    }
}

TEST(WebpImages, RefusalsReportTheirErrorsOrMessages) {
    // 8193 pixels wide must give kImageTooLarge, the same code PNG and JPEG give.
    const Bytes wide = testing::make_webp(testing::test_picture(8193, 1), 8193, 1, true);
    Bytes unsigned_ = testing::make_webp(testing::test_picture(4, 4), 4, 4, true);
    // Bytes 8 to 11 of a RIFF file hold the "WEBP" form type; overwriting its first byte leaves a
    // RIFF file that is not WebP.
    unsigned_[8] = 'X';
    Bytes damaged = testing::make_webp(testing::test_picture(40, 40), 40, 40, true);
    damaged.resize(damaged.size() / 2);
    struct Case {
        const char* name;
        Bytes file;
        std::vector<int> codes;
        std::vector<std::string> messages;
    };
    // Malformed WebP files report no error code, only the "File Check Error." message; too wide is
    // the one case with a code.
    const Case cases[] = {
        {"too wide", wide, {error_code::kImageTooLarge}, {}},
        {"no WEBP at 8", unsigned_, {}, {"File Check Error."}},
        {"empty", Bytes{}, {}, {"File Check Error."}},
        {"data cut short", damaged, {}, {"File Check Error."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeRig rig;
        EXPECT_FALSE(rig.decode(FileType::Webp, c.file));
        EXPECT_EQ(rig.codes(), c.codes);
        EXPECT_EQ(rig.messageTexts(), c.messages);
    }
    DecodeRig without;
    // With WebP support turned off, even a valid file fails and shows the built-in unsupported
    // text exactly once.
    without.context.webpAvailable = false;
    EXPECT_FALSE(without.decode(FileType::Webp, testing::make_webp(testing::test_picture(4, 4), 4, 4, true)));
    ASSERT_EQ(without.messages.messages.size(), 1u);
    EXPECT_EQ(without.messages.messages[0].text, builtInText(kWebpUnsupportedText));
}

}  // namespace
}  // namespace qalen::graphics
