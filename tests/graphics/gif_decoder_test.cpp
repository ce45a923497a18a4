/*
 * Tests for the GIF decoder. Frames are checked against giflib's reading of the same files built
 * by make_gif, including interlaced, full-table, long-run and many-frame animated files. Other
 * checks cover the control values kept per frame, how frame 0 is drawn into the screen's pixels,
 * whether alpha is reported, and which errors each refusal reports. The last test feeds
 * hand-packed codes straight to decode_gif_lzw to check its outcomes.
 */
#include <gtest/gtest.h>

#include "base/error_codes.hpp"
#include "graphics/gif_lzw.hpp"
#include "graphics/image_fixtures.hpp"

namespace qalen::graphics {
namespace {

using data::FileType;
using testing::DecodeRig;
using testing::gif_palette;
using testing::GifFrameLayout;
using testing::GifLayout;
using testing::make_gif;

// giflib's reading of the same file: each frame's indices (de-interlaced) and placement.
struct OracleFrame {
    int left, top, width, height;
    std::vector<std::uint8_t> indices;
};
std::vector<OracleFrame> giflib_frames(const Bytes& file) {
    struct Source {
        const Bytes* bytes;
        std::size_t position = 0;
    } source{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(
        &source,
        [](GifFileType* g, GifByteType* out, int length) {
            auto* s = static_cast<Source*>(g->UserData);
            // The read callback hands out at most what is left, so giflib sees a short read at the
            // end instead of reading past the buffer.
            const int n = static_cast<int>(std::min<std::size_t>(length, s->bytes->size() - s->position));
            std::memcpy(out, s->bytes->data() + s->position, static_cast<std::size_t>(n));
            s->position += static_cast<std::size_t>(n);
            return n;
        },
        &error);
    std::vector<OracleFrame> frames;
    // If giflib cannot open or read the file, the empty list makes the frame-count comparison
    // fail.
    if (gif && DGifSlurp(gif) == GIF_OK) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            const GifImageDesc& d = image.ImageDesc;
            frames.push_back({d.Left, d.Top, d.Width, d.Height,
                              std::vector<std::uint8_t>(image.RasterBits,
                                                        image.RasterBits + std::size_t(d.Width) * d.Height)});
        }
    }
    DGifCloseFile(gif, &error);
    return frames;
}

TEST(GifDecoder, FramesMatchGiflibsIndexArrays) {
    GifLayout plain;
    plain.globalColours = gif_palette(16);
    GifLayout interlaced = plain;
    interlaced.width = 7;
    interlaced.height = 19;
    // Nineteen rows spread unevenly over the four interlace passes.
    interlaced.frames = {testing::gif_frame(0, 0, 7, 19, true)};
    // 256 colours of noise over 300 x 200: the code table fills and is cleared many times.
    GifLayout fullTable;
    fullTable.width = 300;
    fullTable.height = 200;
    fullTable.globalColours = gif_palette(256);
    GifFrameLayout noise = testing::gif_frame(0, 0, 300, 200);
    // The low byte of a test pixel gives indices spread over all 256 palette entries.
    noise.index = [](int x, int y) { return static_cast<int>(testing::test_pixel(x, y) & 0xFF); };
    fullTable.frames = {noise};
    // A long run: the strings grow to the table's longest.
    GifLayout runs = fullTable;
    // Large blocks of one index give long repeated strings to the LZW coder.
    runs.frames[0].index = [](int x, int y) { return (x / 150 + y / 50) % 4; };
    GifLayout animated;
    animated.width = 16;
    animated.height = 16;
    animated.globalColours = gif_palette(4);
    animated.loopCount = 0;
    for (int i = 0; i < 40; ++i) {
        // The frames vary in position, size and interlacing. Transparency falls on even frames,
        // and every seventh frame carries its own 8-colour table.
        GifFrameLayout f = testing::gif_frame(i % 5, i % 3, 8 + i % 8, 4 + i % 12, i % 2 == 1);
        f.delay = i;
        f.disposal = i % 4;
        f.transparentIndex = i % 2 == 0 ? std::optional<int>(1) : std::nullopt;
        if (i % 7 == 0) f.localColours = gif_palette(8);
        // Indices stay below 4, so they fit the 4-colour global table.
        f.index = [i](int x, int y) { return (x * i + y) % 4; };
        animated.frames.push_back(f);
    }
    animated.frames.erase(animated.frames.begin());  // the default first frame does not fit 4 colours
    struct Case {
        const char* name;
        GifLayout layout;
    };
    for (const Case& c : {Case{"plain", plain}, Case{"interlaced", interlaced}, Case{"full table", fullTable},
                          Case{"long runs", runs}, Case{"animated", animated}}) {
        SCOPED_TRACE(c.name);
        const Bytes file = make_gif(c.layout);
        const std::vector<OracleFrame> oracle = giflib_frames(file);
        DecodeRig rig;
        auto image = rig.decode(FileType::Gif, file);
        ASSERT_TRUE(image);
        ASSERT_TRUE(image->gifFrames);
        ASSERT_EQ(image->gifFrames->size(), oracle.size());
        for (std::size_t i = 0; i < oracle.size(); ++i) {
            const GifFrame& f = (*image->gifFrames)[i];
            EXPECT_EQ(f.left, oracle[i].left);
            EXPECT_EQ(f.top, oracle[i].top);
            EXPECT_EQ(f.width, oracle[i].width);
            EXPECT_EQ(f.height, oracle[i].height);
            EXPECT_EQ(f.indices, oracle[i].indices) << "frame " << i;
        }
    }
}

TEST(GifDecoder, FramesKeepTheirControlValuesLoopCountAndColourTable) {
    GifLayout layout;
    layout.globalColours = gif_palette(4);
    layout.loopCount = 7;
    GifFrameLayout first;
    first.index = [](int x, int) { return x % 4; };
    GifFrameLayout second = first;
    second.delay = 25;
    second.disposal = 2;
    second.transparentIndex = 3;
    second.localColours = gif_palette(8);
    layout.frames = {first, second, first};
    DecodeRig rig;
    auto image = rig.decode(FileType::Gif, make_gif(layout));
    ASSERT_TRUE(image);
    const GifFrameTable& frames = *image->gifFrames;
    ASSERT_EQ(frames.size(), 3u);
    // The loop count is kept on frame 0.
    EXPECT_EQ(frames[0].loopCount, 7);
    // The first layout sets no transparent index, so frames 0 and 2 have none of their own.
    EXPECT_FALSE(frames[0].transparent);
    EXPECT_EQ(frames[1].delay, 25);
    EXPECT_EQ(frames[1].disposal, 2);
    EXPECT_TRUE(frames[1].transparent);
    EXPECT_EQ(frames[1].transparentIndex, 3);
    // The local table replaced the current one: the third frame still has it.
    EXPECT_EQ(frames[2].colours[5].r, static_cast<std::uint8_t>(gif_palette(8)[5] >> 16));
    // Frame 2 sets no transparency, yet it is transparent: the earlier graphic control's values
    // carry on to later frames.
    EXPECT_TRUE(frames[2].transparent);
    // The last graphic control had transparency.
    EXPECT_TRUE(image->hasAlpha);
}

TEST(GifDecoder, FrameZeroIsDrawnAtItsPlaceClippedAndTransparentWhereItsIndexSaysSo) {
    GifLayout layout;
    layout.width = 40;
    layout.height = 30;
    layout.globalColours = gif_palette(4);
    // The frame covers x 10..34 and y 20..34, so rows 30 to 34 fall below the 30-row screen and
    // are clipped.
    GifFrameLayout frame = testing::gif_frame(10, 20, 25, 15);  // reaches past the screen on both sides
    frame.transparentIndex = 2;
    frame.index = [](int x, int y) { return (x + y) % 4; };
    layout.frames = {frame};
    DecodeRig rig;
    auto image = rig.decode(FileType::Gif, make_gif(layout));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->hasAlpha);
    const auto colours = gif_palette(4);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint32_t expected = 0;
            if (x >= 10 && x < 35 && y >= 20) {
                const int index = (x - 10 + y - 20) % 4;
                // Index 2 is transparent, so its pixel keeps the palette colour with alpha 0.
                // Other indices get alpha 0xFF, and pixels outside the frame stay 0.
                expected = colours[index] | (index == 2 ? 0 : 0xFF000000u);
            }
            ASSERT_EQ(image->pixels.row(y)[x], expected) << x << "," << y;
        }
}

TEST(GifDecoder, AnOpaqueFrameCoveringTheScreenHasNoAlpha) {
    GifLayout layout;
    // The default layout's single frame covers the whole screen and has no transparent index.
    layout.globalColours = gif_palette(16);
    DecodeRig rig;
    auto image = rig.decode(FileType::Gif, make_gif(layout));
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->hasAlpha);
}

TEST(GifDecoder, AFileWithoutItsTrailerStillShowsFrameZero) {
    GifLayout layout;
    layout.globalColours = gif_palette(16);
    Bytes file = make_gif(layout);
    // The last byte of a complete file is the ';' trailer.
    ASSERT_EQ(file.back(), ';');
    file.pop_back();
    DecodeRig rig;
    EXPECT_TRUE(rig.decode(FileType::Gif, file));
}

TEST(GifDecoder, RefusalsReportTheirErrors) {
    GifLayout layout;
    layout.globalColours = gif_palette(4);
    const Bytes good = make_gif(layout);
    // The image descriptor follows the 13-byte screen and the 12-byte table; its LZW code size byte is 10 on.
    const std::size_t descriptor = 13 + 12;
    ASSERT_EQ(good[descriptor], ',');
    // Overwrites bytes at an offset in a copy of the good file.
    auto with = [&](std::size_t offset, std::vector<std::uint8_t> bytes) {
        Bytes out = good;
        std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
        return out;
    };
    struct Case {
        const char* name;
        Bytes file;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"not a GIF", with(0, {'P', 'N', 'G'}), {error_code::kGifUndecodable}},
        {"screen too wide", with(6, {0x01, 0x20}), {error_code::kImageTooLarge, error_code::kGifUndecodable}},
        {"screen without pixels", with(6, {0, 0}), {error_code::kGifUndecodable}},
        {"unknown block", with(descriptor, {'?'}), {error_code::kGifUndecodable}},
        {"frame too wide", with(descriptor + 5, {0x01, 0x21}), {error_code::kGifUndecodable}},
        {"code size 0", with(descriptor + 10, {0}), {error_code::kGifUndecodable}},
        {"code size 9", with(descriptor + 10, {9}), {error_code::kGifUndecodable}},
        {"colour table cut short", Bytes(good.begin(), good.begin() + 20), {error_code::kGifUndecodable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeRig rig;
        EXPECT_FALSE(rig.decode(FileType::Gif, c.file));
        EXPECT_EQ(rig.codes(), c.codes);
    }
}

TEST(GifLzw, CodesNamingNoEntryAreRefused) {
    std::vector<std::uint8_t> out(16);
    // Code size 3 bits (minimum 2): clear (4), then 7, which is not yet in the table.
    const std::uint8_t data[] = {0x3C, 0x00};
    EXPECT_EQ(decode_gif_lzw(data, 2, out), LzwOutcome::InvalidCode);
    // Clear, then 0 and the end code (5): one index written, the rest left at 0.
    const std::uint8_t ended[] = {0x44, 0x01};
    EXPECT_EQ(decode_gif_lzw(ended, 2, out), LzwOutcome::Complete);
    // Empty data ends before any clear or end code arrives.
    EXPECT_EQ(decode_gif_lzw({}, 2, out), LzwOutcome::DataEnded);
}

}  // namespace
}  // namespace qalen::graphics
