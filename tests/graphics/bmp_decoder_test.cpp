/*
 * Decodes BMP files built by make_bmp through a DecodeRig and compares the pixels as packed
 * values, alpha in the top byte. The tests cover each accepted bit depth, the bottom-up row order,
 * palette indices at or past the used-colour count, and depths with no decoding, which give a
 * transparent picture. Each refused file must return no image and exactly its listed error codes.
 */
#include <gtest/gtest.h>

#include "base/error_codes.hpp"
#include "graphics/image_fixtures.hpp"

namespace qalen::graphics {
namespace {

using data::FileType;
using testing::BmpLayout;
using testing::DecodeRig;
using testing::make_bmp;
using testing::pixels_of;

// Gives count distinct 24-bit colours with no alpha byte; the expected values add 0xFF000000
// because decoded palette pixels come out opaque.
std::vector<std::uint32_t> grey_palette(int count) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<std::uint32_t>(i * 0x010203 + 0x100000) & 0xFFFFFF);
    return out;
}

TEST(BmpDecoder, EachDepthDecodesTopDownWithItsAlphaRule) {
    struct Case {
        int bits;
        int paletteSize;
        int width;
        bool hasAlpha;
    };
    // Paletted cases set each pixel's index to (x + 3y) modulo the palette size; the 24- and
    // 32-bit cases use make_bmp's own value function. Only 32-bit pictures report alpha.
    for (const Case& c : {Case{1, 2, 13, false}, Case{4, 16, 7, false}, Case{8, 256, 5, false},
                          Case{24, 0, 5, false}, Case{32, 0, 3, true}}) {
        SCOPED_TRACE(c.bits);
        BmpLayout layout;
        layout.bits = c.bits;
        layout.width = c.width;
        layout.height = 3;
        layout.palette = grey_palette(c.paletteSize);
        if (c.paletteSize)
            layout.value = [&](int x, int y) {
                return static_cast<std::uint32_t>((x + 3 * y) % c.paletteSize);
            };
        DecodeRig rig;
        auto image = rig.decode(FileType::Bmp, make_bmp(layout));
        ASSERT_TRUE(image);
        EXPECT_TRUE(rig.errors.reports.empty());
        EXPECT_EQ(image->hasAlpha, c.hasAlpha);
        ASSERT_EQ(image->pixels.width(), c.width);
        ASSERT_EQ(image->pixels.height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < c.width; ++x) {
                const std::uint32_t v = layout.value(x, y);
                // A paletted pixel becomes its palette colour made opaque, a 24-bit value is made
                // opaque, and a 32-bit value is kept with its own alpha.
                std::uint32_t expected = c.paletteSize  ? (layout.palette[v] | 0xFF000000u)
                                         : c.bits == 24 ? (v | 0xFF000000u)
                                                        : v;
                EXPECT_EQ(image->pixels.row(y)[x], expected) << x << "," << y;
            }
    }
}

TEST(BmpDecoder, TheFirstFileRowIsTheBottomRow) {
    BmpLayout layout;
    layout.width = 1;
    layout.height = 2;
    layout.bits = 24;
    Bytes file = make_bmp(layout);
    // Rows of 4 bytes from offset 54: the first is the picture's bottom row.
    file[54] = 0x11, file[55] = 0x22, file[56] = 0x33;
    file[58] = 0x44, file[59] = 0x55, file[60] = 0x66;
    DecodeRig rig;
    auto image = rig.decode(FileType::Bmp, file);
    ASSERT_TRUE(image);
    // The decoded image lists the top row first, so the second file row comes out first.
    EXPECT_EQ(pixels_of(image->pixels), (std::vector<std::uint32_t>{0xFF665544u, 0xFF332211u}));
}

TEST(BmpDecoder, PaletteIndicesPastTheUsedColoursAreTransparentBlack) {
    BmpLayout layout;
    layout.bits = 8;
    layout.width = 4;
    layout.height = 1;
    layout.palette = grey_palette(2);
    layout.usedColours = 2;
    // After truncation to a byte the indices are 0, 100, 200 and 44. Only index 0 is below
    // usedColours, so every other pixel is 0.
    layout.value = [](int x, int) { return static_cast<std::uint32_t>(x * 100); };  // 0, 100, 200, 300 & 0xFF
    DecodeRig rig;
    auto image = rig.decode(FileType::Bmp, make_bmp(layout));
    ASSERT_TRUE(image);
    EXPECT_EQ(pixels_of(image->pixels),
              (std::vector<std::uint32_t>{layout.palette[0] | 0xFF000000u, 0, 0, 0}));
}

TEST(BmpDecoder, OtherDepthsGiveATransparentPicture) {
    BmpLayout layout;
    layout.bits = 16;
    DecodeRig rig;
    auto image = rig.decode(FileType::Bmp, make_bmp(layout));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->hasAlpha);
    // No pixel data is read at this depth; every pixel is 0 and the image still reports alpha.
    EXPECT_EQ(pixels_of(image->pixels), std::vector<std::uint32_t>(12, 0));
}

TEST(BmpDecoder, EachRefusalHasItsError) {
    // Writes value little-endian over bytes bytes at offset into a copy of the file. at() throws
    // instead of writing past the end.
    auto field = [](Bytes file, std::size_t offset, std::uint32_t value, int bytes = 4) {
        for (int i = 0; i < bytes; ++i) file.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
        return file;
    };
    BmpLayout indexed;
    indexed.bits = 8;
    indexed.palette = grey_palette(256);
    indexed.value = [](int x, int) { return static_cast<std::uint32_t>(x); };
    const Bytes rgb = make_bmp(BmpLayout{});
    const Bytes pal = make_bmp(indexed);
    BmpLayout four = indexed;
    four.bits = 4;
    four.palette = grey_palette(16);
    struct Case {
        const char* name;
        Bytes file;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"not BM", field(rgb, 0, 'B' | 'N' << 8, 2), {error_code::kBmpSignature}},
        {"empty", Bytes{}, {error_code::kBmpSignature}},
        {"offset below 11", field(rgb, 10, 10), {error_code::kBmpPixelOffset}},
        {"width over 8192", field(rgb, 18, 8193), {error_code::kImageTooLarge}},
        {"height over 8192", field(rgb, 22, 8193), {error_code::kImageTooLarge}},
        {"top-down", field(rgb, 22, static_cast<std::uint32_t>(-3)), {error_code::kBmpTopDown}},
        {"compressed 8-bit", field(pal, 30, 1), {error_code::kBmpCompressed}},
        {"compressed 4-bit", field(make_bmp(four), 30, 2), {error_code::kBmpCompressed}},
        {"width 0", field(rgb, 18, 0), {error_code::kFileUnreadable}},
        {"height 0", field(rgb, 22, 0), {error_code::kFileUnreadable}},
        {"pixels past the end", field(rgb, 10, 60), {error_code::kFileUnreadable}},
        {"palette past the end", Bytes(pal.begin(), pal.begin() + 60), {error_code::kFileUnreadable}},
        {"header cut short", Bytes(rgb.begin(), rgb.begin() + 20), {error_code::kFileUnreadable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeRig rig;
        EXPECT_FALSE(rig.decode(FileType::Bmp, c.file));
        // The whole list of reported codes must match, so an extra report alongside the expected
        // one also fails.
        EXPECT_EQ(rig.codes(), c.codes);
    }
}

}  // namespace
}  // namespace qalen::graphics
