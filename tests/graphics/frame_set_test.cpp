/*
 * Tests for frame sets: files that pack several JPEG frames, each with an optional alpha picture,
 * plus three header values. write_frame_set builds a file, open_frame_set parses it into the
 * record's frameSet, and show_frame decodes one frame into the record's ownBuffer and sizes the
 * layer to it. Another check sees attach_frame_set find the file through the game's data lookup.
 * Damaged, cut or lying files are refused when opened or attached, and showing frames from them
 * does not crash.
 */
#include "graphics/frame_set.hpp"

#include <gtest/gtest.h>

#include "base/error_codes.hpp"
#include "data/pack_fixture.hpp"
#include "graphics/image_fixtures.hpp"
#include "graphics/layer_record.hpp"
#include "support/hostile_input.hpp"

namespace qalen::graphics {
namespace {

using testing::DecodeRig;
using testing::make_jpeg;
using testing::pixels_of;

// The pixels our JPEG decoder gives for a picture.
std::vector<std::uint32_t> jpeg_pixels(const Bytes& jpeg) {
    DecodeRig rig;
    auto image = rig.decode(data::FileType::Jpeg, jpeg);
    // A failed decode gives an empty vector, which matches no real frame's pixels.
    return image ? pixels_of(image->pixels) : std::vector<std::uint32_t>{};
}

struct FrameSetRig {
    // Each pair is a colour picture and its alpha picture. The third pair's alpha picture is a
    // colour JPEG, not grey.
    std::vector<std::pair<Bytes, Bytes>> frames{{make_jpeg(8, 6, false), make_jpeg(8, 6, true)},
                                                {make_jpeg(16, 4, false), make_jpeg(16, 4, true)},
                                                {make_jpeg(5, 5, false), make_jpeg(5, 5, false)}};
    DecodeRig rig;
    LayerRecord record;

    void attach(bool alphaFlag) {
        // The header values 7, -8 and 9 are read back as Value1 to Value3.
        record.frameSet = open_frame_set(write_frame_set(frames, alphaFlag, {7, -8, 9}));
        ASSERT_TRUE(record.frameSet);
    }
    FrameShowResult show(std::int64_t index) { return show_frame(rig.context, record, index, "set.bin"); }
};

TEST(FrameSet, FramesAreChosenWithinTheSetAndSizeTheLayer) {
    FrameSetRig set;
    set.attach(false);
    struct Case {
        std::int64_t asked;
        std::size_t shown;
    };
    // Requested indices are clamped into the set: -3 shows frame 0, and 8 shows frame 2, the last
    // of three.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{-3, 0}, Case{3 + 5, 2}, Case{2, 2}}) {
        SCOPED_TRACE(c.asked);
        ASSERT_EQ(set.show(c.asked), FrameShowResult::Shown);
        const Bytes& jpeg = set.frames[c.shown].first;
        EXPECT_EQ(pixels_of(set.record.ownBuffer), jpeg_pixels(jpeg));
        EXPECT_EQ(set.record.width, set.record.ownBuffer.width());
        EXPECT_EQ(set.record.height, set.record.ownBuffer.height());
        EXPECT_FALSE(set.record.hasAlpha);
    }
}

TEST(FrameSet, TheAlphaFlagTakesTheGreyPicturesSamplesAsAlpha) {
    FrameSetRig set;
    set.attach(true);
    ASSERT_EQ(set.show(0), FrameShowResult::Shown);
    EXPECT_TRUE(set.record.hasAlpha);
    const auto colour = jpeg_pixels(set.frames[0].first);
    const auto grey = jpeg_pixels(set.frames[0].second);
    const auto shown = pixels_of(set.record.ownBuffer);
    ASSERT_EQ(shown.size(), colour.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], (colour[i] & 0xFFFFFFu) | (grey[i] & 0xFF) << 24) << i;
    // A colour alpha picture writes nothing: the frame stays opaque, yet the layer says it has alpha.
    ASSERT_EQ(set.show(2), FrameShowResult::Shown);
    EXPECT_TRUE(set.record.hasAlpha);
    EXPECT_EQ(pixels_of(set.record.ownBuffer), jpeg_pixels(set.frames[2].first));
}

TEST(FrameSet, ValuesAndAFailedFrame) {
    FrameSetRig set;
    // Three bytes are not a JPEG, so showing frame 1 fails when it is decoded, not when the set is
    // opened.
    set.frames[1].first = Bytes{1, 2, 3};
    set.attach(false);
    EXPECT_EQ(frame_set_value(*set.record.frameSet, FrameSetValue::FrameCount), 3);
    EXPECT_EQ(frame_set_value(*set.record.frameSet, FrameSetValue::Value1), 7);
    EXPECT_EQ(frame_set_value(*set.record.frameSet, FrameSetValue::Value2), -8);
    EXPECT_EQ(frame_set_value(*set.record.frameSet, FrameSetValue::Value3), 9);
    ASSERT_EQ(set.show(0), FrameShowResult::Shown);
    EXPECT_EQ(set.show(1), FrameShowResult::Failed);
    // The decode failure is reported once, through the rig's error sink.
    EXPECT_EQ(set.rig.codes(), std::vector<int>{error_code::kJpegUndecodable});
    EXPECT_EQ(set.record.width, 8);  // the frame shown before stays
    LayerRecord empty;
    // A record with no frameSet attached reports NoFrames instead of failing.
    EXPECT_EQ(show_frame(set.rig.context, empty, 0, "none"), FrameShowResult::NoFrames);
}

TEST(FrameSet, LyingFilesAreRefusedWhenAttached) {
    FrameSetRig set;
    const Bytes good = write_frame_set(set.frames, true, {1, 2, 3});
    // Each entry gives the byte offset, width and label of a header field in the written file. The
    // field-extreme helper uses them to rewrite that field.
    const std::vector<test::Field> fields{
        {8, 4, "count"},          {12, 4, "alpha flag"},      {32, 4, "offset 0"},
        {36, 4, "offset 1"},      {44, 4, "colour length 0"}, {56, 4, "alpha length 0"},
        {64, 4, "alpha length 2"}};
    auto exercise = [&](const Bytes& file, const std::string& what) {
        SCOPED_TRACE(what);
        set.record.frameSet = open_frame_set(file);
        // Results are ignored: the point is that showing frames from whatever was opened, or from
        // nothing, neither crashes nor reads out of bounds.
        for (std::int64_t i : {0, 1, 2}) (void)set.show(i);
    };
    test::forEachTruncation(good, [&](const Bytes& prefix, std::size_t n) {
        // Every strict prefix of a valid file must be refused by open_frame_set.
        EXPECT_FALSE(open_frame_set(prefix)) << n;
        exercise(prefix, "cut at " + std::to_string(n));
    });
    test::forEachFieldExtreme(good, fields, exercise);
}

TEST(FrameSet, AttachReadsThroughTheLookupAndReportsWhatFails) {
    struct Game : test::PackFixture {
        HostPathMapper paths{fs};
        std::optional<data::DataFiles> files;
    } game;
    FrameSetRig set;
    game.fs.addFolder(test::PackFixture::kGame);
    game.fs.addFile("/game/anim/walk.bin", write_frame_set(set.frames, false, {1, 2, 3}));
    // Forty 0xFF bytes exist as a file but do not parse as a frame set.
    game.fs.addFile("/game/anim/bad.bin", Bytes(40, 0xFF));
    game.paths.setGameFolder(HostPath(test::PackFixture::kGame));
    game.files.emplace(game.fs, game.paths, game.errors, game.libs, game.keys);
    // Building the pack set must return 0 before any lookup is tried.
    ASSERT_EQ(game.files->buildPackSet(), 0);

    EXPECT_EQ(attach_frame_set(set.rig.context, *game.files, set.record, "anim/walk.bin"),
              FrameSetAttachResult::Attached);
    ASSERT_TRUE(set.record.frameSet);
    EXPECT_EQ(set.record.frameSet->frameCount, 3);
    const FrameSet* attached = set.record.frameSet.get();
    struct Case {
        const char* name;
        int code;
    };
    for (const Case& c : {Case{"anim/missing.bin", error_code::kFileMissing},
                          Case{"anim/bad.bin", error_code::kFileUnreadable}}) {
        SCOPED_TRACE(c.name);
        game.errors.reports.clear();
        set.rig.errors.reports.clear();
        EXPECT_EQ(attach_frame_set(set.rig.context, *game.files, set.record, c.name),
                  FrameSetAttachResult::Failed);
        // Errors may land in either sink, so both are gathered and compared as one list. Exactly
        // one code is expected for each case.
        std::vector<int> codes = game.errors.codes();
        for (int code : set.rig.codes()) codes.push_back(code);
        EXPECT_EQ(codes, std::vector<int>{c.code});
        // A failed attach leaves the set attached earlier in place, down to the same pointer.
        EXPECT_EQ(set.record.frameSet.get(), attached);
    }
}

}  // namespace
}  // namespace qalen::graphics
