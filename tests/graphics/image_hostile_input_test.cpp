// Every decoder against damaged files: each truncation of a good file and each header field set to 0, -1
// and its largest value. A decoder must refuse cleanly or give a whole picture of the size it claims; the
// sanitizer build catches any read or write out of bounds.
#include <gtest/gtest.h>

#include "graphics/image_fixtures.hpp"
#include "graphics/qcg_writer.hpp"
#include "support/hostile_input.hpp"

namespace qalen::graphics {
namespace {

using data::FileType;
using test::Field;

// A refusal passes. A picture that is returned must be non-empty, at least 1 pixel wide, and have
// both sides within kMaxPictureWidth.
void expect_clean(testing::DecodeRig& rig, FileType type, const Bytes& file, const std::string& what) {
    SCOPED_TRACE(what);
    auto image = rig.decode(type, file);
    if (!image) return;
    ASSERT_FALSE(image->pixels.empty());
    EXPECT_GT(image->pixels.width(), 0);
    EXPECT_LE(image->pixels.width(), kMaxPictureWidth);
    EXPECT_LE(image->pixels.height(), kMaxPictureWidth);
}

// Returns the offset of the first 0xFF followed by `second`, or 0 when there is none. In a JPEG,
// offset 0 holds the start-of-image marker, so a real frame marker never reads as 0.
std::size_t find_marker(const Bytes& file, std::uint8_t second) {
    for (std::size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == second) return i;
    return 0;
}

// `fields` lists byte offset, width and label for each header value forEachFieldExtreme overwrites
// in a copy of `file`.
struct HostileCase {
    const char* name;
    FileType type;
    Bytes file;
    std::vector<Field> fields;
};

std::vector<HostileCase> hostile_cases() {
    std::vector<HostileCase> out;
    testing::BmpLayout bmp8;
    bmp8.bits = 8;
    bmp8.palette = testing::gif_palette(16);
    bmp8.usedColours = 16;
    // At the default 4×3 size, x + y only reaches 5, so every index is inside the 16-entry
    // palette.
    bmp8.value = [](int x, int y) { return static_cast<std::uint32_t>(x + y) % 20; };
    // Offsets match make_bmp: the info header starts at 14, and the used-colours count sits at 14
    // + 32 = 46.
    const std::vector<Field> bmpFields{
        {2, 4, "file size"},  {10, 4, "pixel offset"}, {14, 4, "header size"},
        {18, 4, "width"},     {22, 4, "height"},       {26, 2, "planes"},
        {28, 2, "bit count"}, {30, 4, "compression"},  {46, 4, "used colours"}};
    out.push_back({"bmp 8-bit", FileType::Bmp, testing::make_bmp(bmp8), bmpFields});
    testing::BmpLayout bmp1;
    bmp1.bits = 1;
    // 17 pixels at 1 bit take 3 bytes, padded to a 4-byte row, so the last pixel sits alone in the
    // high bit of the third byte.
    bmp1.width = 17;
    bmp1.palette = testing::gif_palette(2);
    bmp1.value = [](int x, int y) { return static_cast<std::uint32_t>(x ^ y) & 1; };
    out.push_back({"bmp 1-bit", FileType::Bmp, testing::make_bmp(bmp1), bmpFields});
    // The default layout: 4×3, 24 bits, no palette, pixels at offset 54.
    out.push_back({"bmp 24-bit", FileType::Bmp, testing::make_bmp({}), bmpFields});

    testing::GifLayout gif;
    gif.width = 9;
    gif.height = 7;
    gif.globalColours = testing::gif_palette(16);
    gif.loopCount = 3;
    // An interlaced 8×5 frame at (1, 2) reaches exactly the 9×7 screen's right and bottom edges.
    testing::GifFrameLayout frame = testing::gif_frame(1, 2, 8, 5, true);
    frame.transparentIndex = 2;
    // Both frames are the same, and the listed offsets only address the first one and the blocks
    // before it.
    gif.frames = {frame, frame};
    const Bytes gifFile = testing::make_gif(gif);
    // Screen, global table (48 bytes), looping extension (19), graphic control (8), then the descriptor.
    const std::size_t d = 13 + 48 + 19 + 8;
    out.push_back({"gif",
                   FileType::Gif,
                   gifFile,
                   {{6, 2, "screen width"},
                    {8, 2, "screen height"},
                    {10, 1, "screen flags"},
                    {d + 1, 2, "left"},
                    {d + 3, 2, "top"},
                    {d + 5, 2, "width"},
                    {d + 7, 2, "height"},
                    {d + 9, 1, "frame flags"},
                    {d + 10, 1, "code size"},
                    {d + 11, 1, "sub-block size"},
                    {d - 8 + 2, 1, "control size"}}});

    testing::PngLayout png;
    // The default layout: 5×4 RGBA at 8 bits, with test_pixel's transparent and soft alpha.
    png.value = [](int x, int y) { return testing::test_pixel(x, y); };
    // After the 8-byte signature come IHDR's length (8) and type (12), then width 16, height 20,
    // depth 24 and colour type 25.
    out.push_back({"png",
                   FileType::Png,
                   testing::make_png(png),
                   {{16, 4, "width"},
                    {20, 4, "height"},
                    {24, 1, "depth"},
                    {25, 1, "colour type"},
                    {8, 4, "IHDR length"}}});

    // Neither 19 nor 11 is a multiple of 8, so partial blocks are decoded on both axes.
    const Bytes jpeg = testing::make_jpeg(19, 11, false);
    // The frame header's fields follow its marker: length at +2, height at +5, width at +7,
    // component count at +9, and the first component's sampling at +11.
    const std::size_t sof = find_marker(jpeg, 0xC0);
    out.push_back({"jpeg",
                   FileType::Jpeg,
                   jpeg,
                   {{sof + 2, 2, "frame length"},
                    {sof + 5, 2, "height"},
                    {sof + 7, 2, "width"},
                    {sof + 9, 1, "components"},
                    {sof + 11, 1, "sampling"}}});

    const auto pixels = testing::test_picture(11, 6);
    out.push_back({"webp lossless",
                   FileType::Webp,
                   testing::make_webp(pixels, 11, 6, true),
                   {{4, 4, "RIFF size"}, {16, 4, "chunk size"}, {21, 4, "size bits"}}});
    out.push_back({"webp lossy",
                   FileType::Webp,
                   testing::make_webp(pixels, 11, 6, false),
                   {{4, 4, "RIFF size"}, {16, 4, "chunk size"}, {26, 2, "width"}, {28, 2, "height"}}});

    // The same offsets serve all four compressions.
    const std::vector<Field> qcgFields{{4, 4, "width"},          {8, 4, "height"},
                                       {16, 4, "compression"},   {32, 4, "unpacked size 1"},
                                       {36, 4, "packed size 1"}, {48, 4, "unpacked size 2"},
                                       {52, 4, "packed size 2"}};
    for (QcgCompression c :
         {QcgCompression::None, QcgCompression::Zlib, QcgCompression::Snappy, QcgCompression::Webp}) {
        Bytes qcg;
        encode_qcg(data::linkedSupportLibraries(), pixels.data(), 11, 6, c,
                   c == QcgCompression::Webp ? 11 * 4 * 2 : 33, qcg);
        // All four cases carry the name "qcg", so a failure's trace does not say which compression
        // it was.
        out.push_back({"qcg", FileType::Qcg, qcg, qcgFields});
    }
    return out;
}

TEST(ImageHostileInput, TruncationsAndExtremeFieldsAreRefusedCleanly) {
    for (const HostileCase& c : hostile_cases()) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case, reused for every truncation and field variant of that case.
        testing::DecodeRig rig(2);
        // Damage only proves something if the undamaged file decodes.
        ASSERT_TRUE(rig.decode(c.type, c.file)) << "the undamaged file must decode";
        test::forEachTruncation(c.file, [&](const Bytes& prefix, std::size_t length) {
            expect_clean(rig, c.type, prefix, "cut at " + std::to_string(length));
        });
        test::forEachFieldExtreme(c.file, c.fields, [&](const Bytes& variant, const std::string& what) {
            expect_clean(rig, c.type, variant, what);
        });
    }
}

TEST(ImageHostileInput, RandomDamageIsRefusedCleanly) {
    // A fixed seed makes the damage reproducible. One generator runs through all cases, so adding
    // or reordering a case changes the damage every later case receives.
    std::mt19937 random(1234);
    for (const HostileCase& c : hostile_cases()) {
        SCOPED_TRACE(c.name);
        testing::DecodeRig rig;
        for (int i = 0; i < 300; ++i) {
            std::string what;
            // `what` describes the damage made; the index is appended so a failing variant can be
            // found again.
            const Bytes damaged = test::randomlyDamaged(c.file, random, what);
            expect_clean(rig, c.type, damaged, what + " #" + std::to_string(i));
        }
    }
}

}  // namespace
}  // namespace qalen::graphics
