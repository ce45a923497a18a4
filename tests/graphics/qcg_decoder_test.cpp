/*
 * QCG files written by encode_qcg from a test picture, split into two parts at a chosen byte, must
 * decode back to the same pixels under each compression and worker count. Damaged or contradictory
 * files must instead fail with exactly the error codes and shown messages each test expects.
 * make_qcg builds each file and DecodeRig decodes it, recording reported codes and message texts.
 * The tests damage headers by writing little-endian words at fixed offsets in the first 56 bytes,
 * where part data starts.
 */
#include <gtest/gtest.h>

#include "base/error_codes.hpp"
#include "base/show_message.hpp"
#include "graphics/image_fixtures.hpp"
#include "graphics/qcg_writer.hpp"

namespace qalen::graphics {
namespace {

using data::FileType;
using testing::DecodeRig;
using testing::pixels_of;

// 37 x 23 pixels at 4 bytes each make 3404 bytes of picture.
constexpr int kWidth = 37;
constexpr int kHeight = 23;

Bytes make_qcg(QcgCompression compression, std::size_t split, const std::vector<std::uint32_t>& pixels,
               int width = kWidth, int height = kHeight) {
    Bytes out;
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
    // value; a failed encode still fails the test.
    EXPECT_TRUE(
        encode_qcg(data::linkedSupportLibraries(), pixels.data(), width, height, compression, split, out));
    return out;
}

// An odd byte inside a pixel for the byte-exact compressions; a row boundary for WebP.
std::size_t split_for(QcgCompression compression) {
    // 1001 = 250 * 4 + 1 bytes lands one byte into a pixel; for WebP, 37 * 4 * 9 = 1332 bytes is
    // exactly nine rows.
    return compression == QcgCompression::Webp ? std::size_t{kWidth} * 4 * 9 : 1001;
}

// Every compression and 1, 2 or 4 workers must give the exact pixels, with alpha, and report no
// errors.
TEST(QcgDecoder, EachCompressionGivesThePictureWithAnyNumberOfWorkers) {
    const auto pixels = testing::test_picture(kWidth, kHeight);
    for (QcgCompression compression :
         {QcgCompression::None, QcgCompression::Zlib, QcgCompression::Snappy, QcgCompression::Webp}) {
        const Bytes file = make_qcg(compression, split_for(compression), pixels);
        for (int workers : {1, 2, 4}) {
            SCOPED_TRACE(::testing::Message()
                         << "compression " << static_cast<int>(compression) << ", workers " << workers);
            DecodeRig rig(workers);
            auto image = rig.decode(FileType::Qcg, file);
            ASSERT_TRUE(image);
            EXPECT_TRUE(image->hasAlpha);
            EXPECT_EQ(pixels_of(image->pixels), pixels);
            EXPECT_TRUE(rig.errors.reports.empty());
        }
    }
}

TEST(QcgDecoder, APartThatDoesNotUnpackNamesItselfOnBothPaths) {
    const auto pixels = testing::test_picture(kWidth, kHeight);
    for (QcgCompression compression : {QcgCompression::Zlib, QcgCompression::Snappy, QcgCompression::Webp}) {
        Bytes file = make_qcg(compression, split_for(compression), pixels);
        // The low three bytes of the word at 36, read little-endian, are taken as part 1's packed
        // length, so part 2 starts at 56 plus that.
        const std::uint32_t packed1 = file[36] | file[37] << 8 | file[38] << 16;
        struct Damage {
            std::size_t offset;
            const char* message;
        };
        // Where a part is damaged: its picture size in the VP8L header for WebP, its length preamble for
        // Snappy (whose literals carry no check), the middle of its stream for zlib.
        const std::size_t part2 = 56 + packed1;
        auto within = [&](std::size_t start, std::size_t size) {
            if (compression == QcgCompression::Webp) return start + 21;
            if (compression == QcgCompression::Snappy) return start;
            return start + size / 2;
        };
        for (const Damage& d : {Damage{within(56, packed1), "Uncompress Status Error 1."},
                                Damage{within(part2, file.size() - part2), "Uncompress Status Error 2."}}) {
            Bytes damaged = file;
            // XOR with 0x5A changes every one of the four bytes.
            for (int i = 0; i < 4; ++i) damaged[d.offset + i] ^= 0x5A;
            for (int workers : {1, 2}) {
                SCOPED_TRACE(::testing::Message() << "compression " << static_cast<int>(compression)
                                                  << ", workers " << workers << ", " << d.message);
                DecodeRig rig(workers);
                EXPECT_FALSE(rig.decode(FileType::Qcg, damaged));
                // The message names the damaged part, 1 or 2, with one worker and with two.
                EXPECT_EQ(rig.messageTexts(), std::vector<std::string>{d.message});
            }
        }
    }
}

TEST(QcgDecoder, LyingHeadersAreRefusedBeforeAnythingIsRead) {
    const auto pixels = testing::test_picture(kWidth, kHeight);
    const Bytes none = make_qcg(QcgCompression::None, 1001, pixels);
    const Bytes zlib = make_qcg(QcgCompression::Zlib, 1001, pixels);
    // Takes the file by value and returns a copy with `value` written little-endian at `offset`;
    // at() throws instead of writing past the end.
    auto field = [](Bytes file, std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) file.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
        return file;
    };
    struct Case {
        const char* name;
        Bytes file;
        std::vector<int> codes;
        const char* message;  // "" for none
    };
    const Case cases[] = {
        {"wrong magic", field(none, 0, 0x00474350), {}, "File Check Error."},
        {"shorter than the header", Bytes(none.begin(), none.begin() + 55), {}, "File Check Error."},
        {"too wide", field(none, 4, 8193), {error_code::kImageTooLarge}, ""},
        {"too high", field(none, 8, 8193), {error_code::kImageTooLarge}, ""},
        {"negative width", field(none, 4, static_cast<std::uint32_t>(-37)), {}, "File Check Error."},
        {"zero height", field(none, 8, 0), {}, "File Check Error."},
        {"unknown compression", field(none, 16, 4), {}, "File Check Error."},
        {"parts smaller than the picture", field(none, 32, 1000), {}, "File Check Error."},
        {"parts larger than the picture", field(zlib, 48, 0xFFFFFFF0u), {}, "File Check Error."},
        {"part past the end", field(zlib, 52, 0x7FFFFFFF), {}, "File Check Error."},
        {"file cut short", Bytes(none.begin(), none.end() - 1), {}, "File Check Error."},
        {"stored part not its unpacked size",
         field(field(none, 36, 1000), 52, 37 * 23 * 4 - 1000),
         {},
         "Uncompress Status Error 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeRig rig;
        EXPECT_FALSE(rig.decode(FileType::Qcg, c.file));
        EXPECT_EQ(rig.codes(), c.codes);
        // An empty message in a case means no message may be shown.
        EXPECT_EQ(rig.messageTexts(), std::string(c.message).empty() ? std::vector<std::string>{}
                                                                     : std::vector<std::string>{c.message});
    }
}

TEST(QcgDecoder, WebpPartsNeedTheWebpDecoder) {
    const auto pixels = testing::test_picture(kWidth, kHeight);
    DecodeRig rig;
    // A QCG with WebP parts fails without the WebP decoder and shows the unsupported text once.
    rig.context.webpAvailable = false;
    EXPECT_FALSE(
        rig.decode(FileType::Qcg, make_qcg(QcgCompression::Webp, split_for(QcgCompression::Webp), pixels)));
    ASSERT_EQ(rig.messages.messages.size(), 1u);
    EXPECT_EQ(rig.messages.messages[0].text, builtInText(kWebpUnsupportedText));
}

}  // namespace
}  // namespace qalen::graphics
