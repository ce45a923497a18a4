/*
 * Tests prepareWav on WAV encodings that are not plain PCM: each is decoded once into 16-bit PCM
 * marked ConvertedPcm, and the bytes must equal libsndfile's decode of the same file. The files
 * are written in memory by libsndfile from a shared stereo sweep, and MPEG layer 3 wrapped in a
 * WAV is compared with the decode of the bare stream. Unknown tags, undecodable data, and
 * truncated or randomly damaged ADPCM must be refused or decode to a bounded size.
 */
#include "sound/pcm_conversion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "sound/sndfile_memory.hpp"
#include "sound/wav_builder.hpp"
#include "sound/wav_source.hpp"
#include "support/hostile_input.hpp"

namespace qalen::sound {
namespace {

// Half a second of a stereo sweep at 22050 Hz.
std::vector<short> sweep() {
    std::vector<short> samples;
    for (int i = 0; i < 11025; ++i) {
        const double t = i / 22050.0;
        // The left channel rises in pitch while the right stays at 700 Hz, so swapped channels
        // would show up in the difference check.
        samples.push_back(static_cast<short>(12000 * std::sin(t * (400 + 800 * t) * 6.2832)));
        samples.push_back(static_cast<short>(9000 * std::sin(t * 700 * 6.2832)));
    }
    return samples;
}

std::uint16_t formatTagOf(const Bytes& wav) {
    // In a RIFF WAVE file whose format chunk comes first, bytes 20 and 21 are its tag,
    // little-endian, after the 12-byte RIFF header and the 8-byte chunk header.
    return static_cast<std::uint16_t>(wav[20] | wav[21] << 8);
}

struct Codec {
    const char* name;
    int format;
    std::uint16_t tag;
    double tolerance;  // mean difference from the original samples
};

class ConvertedCodec : public ::testing::TestWithParam<Codec> {};

TEST_P(ConvertedCodec, DecodesOnceToWhatLibsndfileDecodes) {
    const Codec codec = GetParam();
    const std::vector<short> original = sweep();
    // The sweep is 11025 stereo frames.
    const Bytes file = test::writeWithSndfile(codec.format, 2, 22050, original);
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(formatTagOf(file), codec.tag);

    WavPreparation prepared = prepareWav(file);
    ASSERT_EQ(prepared.error, SoundError::None);
    EXPECT_EQ(prepared.source.encoding(), SoundEncoding::ConvertedPcm);
    EXPECT_EQ(prepared.source.format(), (PcmFormat{2, 22050, 16}));
    const ByteSpan pcm = prepared.source.pcm();
    const Bytes reference = test::decodeWithSndfile(file);
    ASSERT_EQ(Bytes(pcm.begin(), pcm.end()), reference);
    // The decode may run longer than the original; the loop below reads only the original's
    // length.
    ASSERT_GE(pcm.size(), original.size() * 2);
    // Near the original, so channels and samples are where they belong.
    double difference = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        // Each decoded sample is little-endian 16-bit.
        const int decoded = static_cast<std::int16_t>(pcm[2 * i] | pcm[2 * i + 1] << 8);
        difference += std::abs(decoded - original[i]);
    }
    EXPECT_LE(difference / static_cast<double>(original.size()), codec.tolerance);
    // Duration comes from whole frames: 44100 bytes are 11025 frames, which give 500 ms.
    EXPECT_EQ(prepared.source.durationMs(), static_cast<std::int64_t>(pcm.size() / 4 * 1000 / 22050));
}

// Lossy ADPCM is allowed a mean difference of 300, A-law and mu-law 100, float and 24-bit
// extensible 1; each name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Codecs, ConvertedCodec,
    ::testing::Values(Codec{"ImaAdpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, kWaveFormatImaAdpcm, 300},
                      Codec{"MsAdpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, kWaveFormatMsAdpcm, 300},
                      Codec{"ALaw", SF_FORMAT_WAV | SF_FORMAT_ALAW, kWaveFormatALaw, 100},
                      Codec{"MuLaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, kWaveFormatMuLaw, 100},
                      Codec{"Float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kWaveFormatFloat, 1},
                      Codec{"Extensible", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, kWaveFormatExtensible, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// MPEG layer 3 data in a WAV whose format chunk carries tag 0x55.
Bytes mp3InWav(const Bytes& mp3) {
    // The format chunk gives the MPEG layer 3 tag, 2 channels, 22050 Hz and 0 bits, and the data
    // chunk holds the raw MP3 bytes.
    return test::makeRiffWave(
        {{"fmt ", test::fmtBody(kWaveFormatMpegLayer3, {2, 22050, 0}, 30)}, {"data", mp3}});
}

TEST(PcmConversion, MpegLayer3InWavDecodesLikeTheStreamAlone) {
    const Bytes mp3 = test::writeWithSndfile(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 22050, sweep());
    // writeWithSndfile returns empty when libsndfile cannot write MPEG, and the test is skipped
    // then.
    if (mp3.empty()) GTEST_SKIP() << "this libsndfile writes no MPEG";
    WavPreparation prepared = prepareWav(mp3InWav(mp3));
    ASSERT_EQ(prepared.error, SoundError::None);
    EXPECT_EQ(prepared.source.encoding(), SoundEncoding::ConvertedPcm);
    EXPECT_EQ(prepared.source.format(), (PcmFormat{2, 22050, 16}));
    const Bytes reference = test::decodeWithSndfile(mp3);
    const ByteSpan pcm = prepared.source.pcm();
    // libsndfile decodes MPEG with the same library and trims the encoder delay the same way.
    EXPECT_EQ(Bytes(pcm.begin(), pcm.end()), reference);
}

TEST(PcmConversion, UnknownTagsAndUndecodableDataAreRefused) {
    // 400 bytes of 0x5A stand in as data that no decoder can read as sound.
    const Bytes data(400, 0x5A);
    struct Case {
        const char* name;
        Bytes file;
        SoundError expected;
    };
    const std::vector<Case> cases = {
        {"GSM", test::makeRiffWave({{"fmt ", test::fmtBody(0x31, {1, 8000, 0}, 20)}, {"data", data}}),
         SoundError::ConversionImpossible},
        {"tag 0", test::makeRiffWave({{"fmt ", Bytes(1, 0)}, {"data", data}}),
         SoundError::ConversionImpossible},
        {"MP3 of noise", mp3InWav(data), SoundError::ConversionImpossible},
        {"MP3 empty", mp3InWav({}), SoundError::ConversionImpossible},
        {"IMA ADPCM without its fields",
         test::makeRiffWave({{"fmt ", test::fmtBody(kWaveFormatImaAdpcm, {1, 8000, 4}, 16)}, {"data", data}}),
         SoundError::ConversionImpossible},
    };
    // Every case must give ConversionImpossible rather than a bad source.
    for (const auto& c : cases) EXPECT_EQ(prepareWav(c.file).error, c.expected) << c.name;
}

TEST(PcmConversion, TruncatedOrDamagedAdpcmIsRefusedOrDecodedCleanly) {
    const Bytes file =
        test::writeWithSndfile(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 8000, std::vector<short>(3000, 1234));
    ASSERT_FALSE(file.empty());
    // Prefixes grow by 37 bytes and their results are discarded, so passing means only that
    // prepareWav returns for each one.
    for (std::size_t length = 0; length < file.size(); length += 37) {
        const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        WavPreparation prepared = prepareWav(prefix);
        (void)prepared;
    }
    // Damaged files are refused or decode to a bounded size.
    std::mt19937 random(3);
    for (int i = 0; i < 300; ++i) {
        std::string what;
        WavPreparation prepared = prepareWav(qalen::test::randomlyDamaged(file, random, what));
        if (prepared.error == SoundError::None) {
            // An accepted damaged file must decode to less than 16 MiB.
            EXPECT_LT(prepared.source.pcm().size(), std::size_t{1} << 24) << what;
        }
    }
}

}  // namespace
}  // namespace qalen::sound
