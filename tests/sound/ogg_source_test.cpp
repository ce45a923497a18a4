/*
 * Tests the Ogg Vorbis source: probeOgg reads a file's format and length, seekOggMs turns a time
 * into a sample position, and OggStream opens at a sample position and yields 16-bit PCM bytes
 * until a read returns zero. A 1.5 s stereo 22050 Hz file is encoded once and shared by the suite.
 * The tests check that half-second fills, each reopened at the position the last one reached, join
 * to exactly one continuous decode, and that chained, garbage, empty and truncated files are
 * refused or end.
 */
#include "sound/ogg_source.hpp"

#include <gtest/gtest.h>

#include "sound/ogg_builder.hpp"

namespace qalen::sound {
namespace {

// Decodes from `samplePosition` to the end in one pass, 4096 bytes at a time.
Bytes decodeInOnePass(const Bytes& file, std::int64_t samplePosition) {
    OggStream stream;
    EXPECT_EQ(stream.openAt(file, samplePosition), SoundError::None);
    Bytes out;
    std::uint8_t chunk[4096];
    for (;;) {
        // A read of zero bytes marks the end of the stream; any error fails the test but still
        // ends the loop when no bytes come back.
        const OggRead r = stream.read(chunk, sizeof chunk);
        EXPECT_EQ(r.error, SoundError::None);
        if (r.bytes == 0) break;
        out.insert(out.end(), chunk, chunk + r.bytes);
    }
    return out;
}

class OggFile : public ::testing::Test {
  protected:
    // The file is encoded once for the whole suite, so every test reads the same bytes.
    static void SetUpTestSuite() { file_ = new Bytes(test::encodeOgg(2, 22050, 1.5)); }
    static void TearDownTestSuite() {
        delete file_;
        file_ = nullptr;
    }
    static const Bytes& file() { return *file_; }
    static Bytes* file_;
};
Bytes* OggFile::file_ = nullptr;

TEST_F(OggFile, ProbeGivesTheStreamFormatAndLength) {
    const OggProbe probe = probeOgg(file());
    ASSERT_EQ(probe.error, SoundError::None);
    EXPECT_EQ(probe.format, (PcmFormat{2, 22050, 16}));
    // The reported length must be within 1 ms of 1500.
    EXPECT_NEAR(static_cast<double>(probe.durationMs), 1500.0, 1.0);
}

TEST_F(OggFile, HalfSecondFillsThatReopenEachTimeEqualOneContinuousDecode) {
    const Bytes continuous = decodeInOnePass(file(), 0);
    // 1.5 s at 22050 Hz is 33075 frames of 4 bytes each.
    ASSERT_EQ(continuous.size(), 33075u * 4);
    // Half a second is 44100 bytes, or 11025 frames.
    const std::size_t half = 22050 * 4 / 2;
    Bytes filled;
    std::int64_t position = 0;
    for (;;) {
        OggStream stream;
        ASSERT_EQ(stream.openAt(file(), position), SoundError::None);
        std::size_t staged = 0;
        std::uint8_t chunk[4096];
        while (staged < half) {
            // Each read is limited so a fill stops exactly at half a second.
            const OggRead r = stream.read(chunk, std::min(sizeof chunk, half - staged));
            ASSERT_EQ(r.error, SoundError::None);
            if (r.bytes == 0) break;
            filled.insert(filled.end(), chunk, chunk + r.bytes);
            staged += r.bytes;
        }
        // The next open resumes where this stream stopped; with 33075 frames, three full fills of
        // 11025 reach the end, and a fourth open reads nothing and ends the loop.
        position = stream.samplePosition();
        if (staged < half) break;
    }
    EXPECT_EQ(filled, continuous);
}

TEST_F(OggFile, SeeksLandOnTheSampleOfTheTimeAndWrapOnTheOpenStream) {
    const OggSeek seek = seekOggMs(file(), 500);
    ASSERT_EQ(seek.error, SoundError::None);
    // 500 ms at 22050 Hz is sample 11025; a negative time lands on sample 0.
    EXPECT_EQ(seek.samplePosition, 11025);
    EXPECT_EQ(seekOggMs(file(), -200).samplePosition, 0);
    const Bytes continuous = decodeInOnePass(file(), 0);
    // Decoding from sample 11025 gives the continuous decode from byte 11025 * 4 on.
    EXPECT_EQ(decodeInOnePass(file(), seek.samplePosition),
              Bytes(continuous.begin() + 11025 * 4, continuous.end()));

    OggStream stream;
    ASSERT_EQ(stream.openAt(file(), 30000), SoundError::None);
    // seekMs moves an open stream to 1000 ms, sample 22050, even from 30000.
    ASSERT_EQ(stream.seekMs(1000), SoundError::None);
    EXPECT_EQ(stream.samplePosition(), 22050);
    // A start past the 33075 samples is refused.
    EXPECT_NE(stream.openAt(file(), 10'000'000), SoundError::None);
}

TEST(OggSource, ChainedGarbageAndEmptyFilesAreRefused) {
    // Two streams with serial numbers 1 and 2 joined end to end make a chained file.
    Bytes chained = test::encodeOgg(1, 8000, 0.2, 1);
    const Bytes second = test::encodeOgg(1, 8000, 0.2, 2);
    chained.insert(chained.end(), second.begin(), second.end());
    EXPECT_EQ(probeOgg(chained).error, SoundError::OggChained);
    EXPECT_EQ(probeOgg(Bytes(5000, 0x4F)).error, SoundError::OggNotRecognised);
    EXPECT_EQ(probeOgg({}).error, SoundError::OggNotRecognised);
    EXPECT_EQ(seekOggMs(Bytes(100, 1), 0).error, SoundError::OggSeekOpen);
    OggStream stream;
    EXPECT_EQ(stream.openAt(Bytes(100, 1), 0), SoundError::OggReopen);
    // After the failed openAt, reads report the same error.
    EXPECT_EQ(stream.read(nullptr, 0).error, SoundError::OggReopen);  // nothing open
}

TEST(OggSource, TruncatedFilesAreRefusedOrDecodeCleanly) {
    const Bytes file = test::encodeOgg(1, 8000, 0.5);
    // Prefixes grow by 61 bytes; nothing is asserted, so the test passes as long as every prefix
    // is refused or decodes without crashing, with reads capped at 100.
    for (std::size_t length = 0; length < file.size(); length += 61) {
        const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        const OggProbe probe = probeOgg(prefix);
        if (probe.error != SoundError::None) continue;
        OggStream stream;
        if (stream.openAt(prefix, 0) != SoundError::None) continue;
        std::uint8_t chunk[4096];
        for (int i = 0; i < 100; ++i) {
            const OggRead r = stream.read(chunk, sizeof chunk);
            if (r.error != SoundError::None || r.bytes == 0) break;
        }
    }
}

}  // namespace
}  // namespace qalen::sound
