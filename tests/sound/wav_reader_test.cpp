/*
 * Checks the WAV parser and the PCM source built on it, using files made in memory by the WAV
 * builder: error codes for broken headers, chunk walking with padding and short format chunks,
 * refused formats, millisecond seeks clamped to whole frames, the placeholder sound, and files cut
 * short, given extreme fields or damaged at random. Each test builds bytes, calls parseWav or
 * prepareWav, and inspects the error or the returned source. The source points into the test's own
 * buffer, so that buffer must outlive it.
 */
#include "sound/wav_reader.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "sound/wav_builder.hpp"
#include "sound/wav_source.hpp"
#include "support/hostile_input.hpp"

namespace qalen::sound {
namespace {

using test::ChunkSpec;
using test::fmtBody;
using test::makeRiffWave;

// Mono at 1000 frames a second and 16 bits: one frame is 2 bytes and lasts one millisecond, so
// milliseconds and frame indices coincide in the seek tests.
constexpr PcmFormat kMono16{1, 1000, 16};

// 300 ms at 1000 Hz: 100 frames each of 1000, 2000 and 3000.
Bytes threeSegmentWav() {
    // The 600 sample bytes follow a 44-byte header: 12 for RIFF and WAVE, 24 for the 16-byte fmt
    // chunk and 8 for the data chunk header.
    return test::pcmWav(kMono16, test::dcSegments16({1000, 2000, 3000}, 100));
}

// Reads one little-endian 16-bit frame after the seek; a read shorter than 2 bytes fails the test
// and leaves the zeroed bytes, giving 0.
std::int16_t sampleAt(WavSource& source, std::int64_t ms) {
    source.seekMs(ms);
    std::uint8_t bytes[2] = {};
    EXPECT_EQ(source.read(bytes, 2), 2u);
    return static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
}

TEST(WavReader, ErrorCodesFollowTheOrderOfTheChecks) {
    const Bytes fmt = fmtBody(1, kMono16);
    const Bytes data(20, 0);
    Bytes notRiff = makeRiffWave({{"fmt ", fmt}, {"data", data}});
    notRiff[0] = 'X';
    Bytes notWave = makeRiffWave({{"fmt ", fmt}, {"data", data}});
    notWave[8] = 'X';
    struct Case {
        const char* name;
        Bytes file;
        SoundError expected;
    };
    // Each case breaks one check while the earlier checks still pass. A data chunk placed before
    // fmt counts as no data. A RIFF size of 1000 exceeds the file, and a size of 3 leaves no room
    // for the 4-byte form type. A declared data size of 21 overruns its 20-byte body.
    const std::vector<Case> cases = {
        {"empty", {}, SoundError::WavNotRiff},
        {"not RIFF", notRiff, SoundError::WavNotRiff},
        {"not WAVE", notWave, SoundError::WavNotWave},
        {"no fmt", makeRiffWave({{"data", data}}), SoundError::WavNoFormat},
        {"no data", makeRiffWave({{"fmt ", fmt}, {"LIST", Bytes(3)}}), SoundError::WavNoData},
        {"data only before fmt", makeRiffWave({{"data", data}, {"fmt ", fmt}}), SoundError::WavNoData},
        {"RIFF longer than the file", makeRiffWave({{"fmt ", fmt}, {"data", data}}, 1000),
         SoundError::WavNotRiff},
        {"RIFF size below the form type", makeRiffWave({{"fmt ", fmt}, {"data", data}}, 3),
         SoundError::WavNotRiff},
        {"fmt longer than the form", makeRiffWave({{"fmt ", fmt, 0xFFFFFFFF}, {"data", data}}),
         SoundError::WavNoFormat},
        {"data longer than the form", makeRiffWave({{"fmt ", fmt}, {"data", data, 21}}),
         SoundError::WavNoData},
        {"fine", makeRiffWave({{"fmt ", fmt}, {"data", data}}), SoundError::None},
    };
    for (const auto& c : cases) EXPECT_EQ(parseWav(c.file).error, c.expected) << c.name;
}

TEST(WavReader, SkipsPaddedOddChunksAndReadsShortFormatChunksAsZeroFilled) {
    // The 5-byte LIST and the 1-byte junk chunk each get one pad byte, so the parser must step
    // over the pad to reach fmt and data. The fmt body is cut to 14 bytes, which drops the two
    // bytes of bits per sample.
    const Bytes file = makeRiffWave({{"LIST", Bytes(5, 'x')},
                                     {"fmt ", fmtBody(1, {2, 22050, 8}, 14)},
                                     {"junk", Bytes(1)},
                                     {"data", Bytes(7, 0x80)}});
    const WavParse parsed = parseWav(file);
    ASSERT_EQ(parsed.error, SoundError::None);
    EXPECT_EQ(parsed.chunks.format.channels, 2);
    // Two channels at 8 bits give a block align of 2, written by fmtBody before the cut.
    EXPECT_EQ(parsed.chunks.format.blockAlign, 2);
    EXPECT_EQ(parsed.chunks.format.bitsPerSample, 0);  // beyond a 14-byte chunk
    EXPECT_EQ(parsed.chunks.data.size(), 7u);
    // The missing bits per sample make a format no buffer accepts.
    EXPECT_EQ(prepareWav(file).error, SoundError::BufferCreation);
}

TEST(WavReader, RefusesFormatsNoBufferCanPlay) {
    const Bytes data(16, 0);
    auto withFmt = [&](Bytes fmt) { return makeRiffWave({{"fmt ", fmt}, {"data", data}}); };
    Bytes badAlign = fmtBody(1, {2, 8000, 16});
    // Byte 12 of the fmt body is the low byte of block align, which is 4 for stereo 16-bit; a
    // value of 3 no longer equals channels times bytes per sample.
    badAlign[12] = 3;
    // Zero channels, a zero rate, four channels, 24-bit samples and the wrong block align each
    // must fail at buffer creation.
    const std::vector<Bytes> files = {withFmt(fmtBody(1, {0, 8000, 8})), withFmt(fmtBody(1, {1, 0, 8})),
                                      withFmt(fmtBody(1, {4, 8000, 16})), withFmt(fmtBody(1, {1, 8000, 24})),
                                      withFmt(badAlign)};
    for (const auto& f : files) EXPECT_EQ(prepareWav(f).error, SoundError::BufferCreation);
}

TEST(WavSource, PlaysPcmFromTheFileBytesWithSeeksInWholeFrames) {
    const Bytes file = threeSegmentWav();
    WavPreparation prepared = prepareWav(file);
    ASSERT_EQ(prepared.error, SoundError::None);
    WavSource& source = prepared.source;
    EXPECT_EQ(source.encoding(), SoundEncoding::FilePcm);
    EXPECT_EQ(source.durationMs(), 300);
    EXPECT_EQ(source.pcm().data(), file.data() + 44);  // no copy
    EXPECT_EQ(sampleAt(source, 0), 1000);
    EXPECT_EQ(sampleAt(source, 99), 1000);
    EXPECT_EQ(sampleAt(source, 100), 2000);  // a loop start at 100 ms begins the second segment
    // A negative time clamps to the first frame.
    EXPECT_EQ(sampleAt(source, -50), 1000);
    // Seeks at or beyond the end stop at the start of the last frame.
    EXPECT_EQ(source.seekMs(300), 598);
    // 598 is a byte offset: frame 299 of 300 times 2 bytes. Huge times, up to INT64_MAX, give the
    // same clamp.
    EXPECT_EQ(source.seekMs(1'000'000'000'000), 598);
    EXPECT_EQ(source.seekMs(INT64_MAX), 598);
    std::uint8_t rest[8];
    // From the last frame only its 2 bytes remain, and the next read finds nothing.
    EXPECT_EQ(source.read(rest, sizeof rest), 2u);
    EXPECT_EQ(source.read(rest, sizeof rest), 0u);
}

TEST(WavSource, OddSizedDataKeepsWholeFramesAndEmptyDataSeeksToZero) {
    Bytes samples = test::dcSegments16({5}, 3);
    // Three 2-byte frames plus one stray byte: the source keeps the 6 bytes of whole frames out of
    // 7.
    samples.push_back(0x77);
    WavPreparation odd = prepareWav(test::pcmWav(kMono16, samples));
    ASSERT_EQ(odd.error, SoundError::None);
    EXPECT_EQ(odd.source.pcm().size(), 6u);
    WavPreparation empty = prepareWav(test::pcmWav(kMono16, {}));
    ASSERT_EQ(empty.error, SoundError::None);
    // With no frames there is no last frame, so any seek lands on offset 0.
    EXPECT_EQ(empty.source.seekMs(100), 0);
    std::uint8_t byte;
    EXPECT_EQ(empty.source.read(&byte, 1), 0u);
}

TEST(WavSource, EightBitMonoBufferIsOneSecondOfItsRate) {
    WavPreparation prepared = prepareWav(test::pcmWav({1, 22050, 8}, Bytes(22050, 0x80)));
    ASSERT_EQ(prepared.error, SoundError::None);
    // 8-bit mono is one byte per frame, so 22050 bytes last exactly one second.
    EXPECT_EQ(prepared.source.format().bytesPerSecond(), 22050u);
    EXPECT_EQ(prepared.source.durationMs(), 1000);
}

TEST(WavSource, PlaceholderIsHalfASecondOfEightBitSilence) {
    const Bytes file = placeholderWav();
    // 44 header bytes plus 4000 samples: 8000 one-byte frames a second for 500 ms.
    ASSERT_EQ(file.size(), 4044u);
    WavPreparation prepared = prepareWav(file);
    ASSERT_EQ(prepared.error, SoundError::None);
    EXPECT_EQ(prepared.source.format(), (PcmFormat{1, 8000, 8}));
    EXPECT_EQ(prepared.source.durationMs(), 500);
    for (std::uint8_t b : prepared.source.pcm()) ASSERT_EQ(b, 0x80);
}

TEST(WavReader, HostileHeadersAreRefusedWithoutOverreading) {
    // The field offsets below follow from this layout: the RIFF header at 0–11, the LIST header at
    // 12 with its 3-byte body padded to 4, the fmt header at 24 with its body at 32, and the data
    // header at 48.
    const Bytes file = makeRiffWave({{"LIST", Bytes(3, 'x')},
                                     {"fmt ", fmtBody(1, {2, 8000, 16})},
                                     {"data", test::dcSegments16({1, 2, 3, 4}, 4)}});
    // Truncated at every offset: never accepted with data beyond the end, and never read past it.
    qalen::test::forEachTruncation(file, [&](const Bytes& prefix, std::size_t length) {
        WavPreparation prepared = prepareWav(prefix);
        // Every prefix is cut somewhere, even if only in the last sample byte, so each one must be
        // refused.
        EXPECT_NE(prepared.error, SoundError::None) << "cut at " << length;
    });
    // Every size field of the file at 0, -1 and its signed maximum.
    const qalen::test::Field sizes[] = {{4, 4, "RIFF size"},    {16, 4, "LIST size"}, {28, 4, "fmt size"},
                                        {52, 4, "data size"},   {34, 2, "channels"},  {36, 4, "rate"},
                                        {44, 2, "block align"}, {46, 2, "bits"}};
    qalen::test::forEachFieldExtreme(file, sizes, [&](const Bytes& variant, const std::string& what) {
        WavPreparation prepared = prepareWav(variant);
        // Refusing an extreme is allowed; only accepted variants are checked further.
        if (prepared.error != SoundError::None) return;
        // Accepted only when what is played lies inside the file.
        const ByteSpan pcm = prepared.source.pcm();
        EXPECT_GE(pcm.data(), variant.data()) << what;
        EXPECT_LE(pcm.data() + pcm.size(), variant.data() + variant.size()) << what;
    });
}

TEST(WavReader, RandomDamageNeverCrashes) {
    const Bytes file = test::pcmWav({2, 8000, 8}, Bytes(64, 0x90));
    // A fixed seed gives the same 2000 damaged files on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        std::string what;
        const Bytes damaged = qalen::test::randomlyDamaged(file, random, what);
        WavPreparation prepared = prepareWav(damaged);
        if (prepared.error == SoundError::None) {
            EXPECT_LE(prepared.source.pcm().size(), damaged.size()) << what;
        }
    }
}

}  // namespace
}  // namespace qalen::sound
