// Whole games with sound run headless: the samples a scripted sequence mixes (music with a loop, an effect, a
// pause and a stop fade) are the same in every run and match the stored checksum; start-up's sound steps
// with and without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/hash.hpp"
#include "sound/wav_writer.hpp"
#include "support/game_folder.hpp"
#include "support/golden.hpp"
#include "support/run_headless.hpp"
#include "wav_builder.hpp"

namespace qalen::test {
namespace {

// A triangle wave from integer arithmetic only, so the file is the same on every machine.
std::int16_t triangle(std::uint64_t frame, std::uint64_t hz, std::uint64_t rate, int amplitude) {
    // Phase is the position within one period scaled to 0..65535; for frame 50 at 220 Hz and 22050
    // Hz: 50*220*65536/22050 = 32693.
    const std::int64_t phase = static_cast<std::int64_t>((frame * hz * 65536 / rate) & 0xFFFF);
    // The distance from 32768 falls to 0 and rises again, so subtracting 16384 gives a triangle;
    // phase 32693 gives 75 - 16384 = -16309.
    const std::int64_t tri = std::abs(phase - 32768) - 16384;  // -16384..16384
    // Scales to plus or minus amplitude with integer division: -16309*5000/16384 = -4977.
    return static_cast<std::int16_t>(tri * amplitude / 16384);
}

// 400 ms of a two-note chord, 16-bit stereo at 22050 Hz.
Bytes musicWav() {
    ByteWriter w;
    // 8820 frames at 22050 Hz is 400 ms; each frame writes left (220 Hz) then right (330 Hz).
    for (std::uint64_t i = 0; i < 8820; ++i) {
        w.i16(triangle(i, 220, 22050, 5000));
        w.i16(triangle(i, 330, 22050, 4000));
    }
    return sound::test::pcmWav({2, 22050, 16}, w.take());
}

// 150 ms of a falling saw, 8-bit mono at 11025 Hz.
Bytes effectWav() {
    Bytes samples;
    for (int i = 0; i < 1654; ++i) {
        // decay falls linearly from 100 toward 0 over the 1654 frames; at i = 100 it is 100 - 6 =
        // 94.
        const int decay = 100 - i * 100 / 1654;
        // The saw climbs about 20 steps per sample and wraps every 256; at i = 100: 22528000/11025
        // = 2043, 2043 % 256 = 251, minus 128 gives 123.
        const int saw = (i * 880 * 256 / 11025) % 256 - 128;
        // Dividing by 200 halves the peak, and adding 128 centres the unsigned 8-bit sample on
        // silence; i = 100 gives 128 + 123*94/200 = 185.
        samples.push_back(static_cast<std::uint8_t>(128 + saw * decay / 200));
    }
    return sound::test::pcmWav({1, 11025, 8}, samples);
}

// The last wait runs far longer than the frames the tests run, so the script is still waiting when
// the run ends.
constexpr const char* kSequence = R"(
script "main.src"
SYSTEM_START:
    sound path="bgm", file="music", loopstart=100, volume=160, play=1, fade=200
    wait frames=20
    sound path="se", file="effect", passes=1, pan=100, play=1
    wait frames=20
    sound path="bgm", pause=1
    wait frames=10
    sound path="bgm", pause=0
    wait frames=20
    sound path="bgm", play=0, fade=300
    wait frames=1000
)";

class GoldenAudio : public ::testing::Test {
  protected:
    // sound = 1 is the setting that the device-less test shows to be optional; sound = 2 makes
    // start-up fail without a device.
    void SetUp() override {
        ConfigurationFields fields;
        fields.sound = 1;
        game.writeConfiguration(fields);
        game.writeScripts(kSequence);
        game.write("music.wav", musicWav());
        game.write("effect.wav", effectWav());
    }
    GameFolder game;
};

std::string crcText(const std::vector<float>& samples) {
    char text[16];
    // The CRC covers the raw bytes of the floats, so any bit change alters it; eight hex digits, a
    // newline and the terminator fit in 16 chars.
    std::snprintf(text, sizeof text, "%08x\n", crc32(samples.data(), samples.size() * sizeof(float)));
    return text;
}

TEST_F(GoldenAudio, AScriptedSequenceMixesTheSameSamplesEveryRun) {
    // Two runs from the same folder check determinism on their own, apart from the stored
    // checksum.
    const HeadlessRun first = runHeadless(game.host(), 110);
    const HeadlessRun second = runHeadless(game.host(), 110);
    ASSERT_TRUE(first.errors.empty());
    ASSERT_TRUE(first.messages.empty());
    // Output is interleaved stereo at 48000 Hz (as encoded below), so 96000 floats is one second.
    ASSERT_GT(first.audio.size(), 2u * 48000u);
    float loudest = 0;
    for (float s : first.audio) loudest = std::max(loudest, std::abs(s));
    EXPECT_GT(loudest, 0.1f) << "the sequence is heard";
    EXPECT_EQ(first.audio, second.audio) << "bit for bit";

    const std::string crc = crcText(first.audio);
    const auto matched = matchesGolden("sound/sequence.crc32", crc);
    // On a mismatch the mix is written as a WAV in the build folder and the failure names the
    // file, so the new output can be heard.
    if (!matched) {
        const std::filesystem::path heard =
            std::filesystem::path(QALEN_BINARY_DIR) / "golden-audio-sequence.wav";
        const Bytes wav = sound::encodeWav16(first.audio, 2, 48000);
        std::ofstream(heard, std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        ADD_FAILURE() << "listen to " << heard;
    }
    EXPECT_TRUE(matched);
}

TEST_F(GoldenAudio, WithoutADeviceOptionalSoundKeepsTimeAndRequiredSoundStopsStartUp) {
    HeadlessRunOptions noDevice;
    noDevice.audioDevice = false;
    const HeadlessRun optional = runHeadless(game.host(), 30, noDevice);
    EXPECT_EQ(optional.report.frames, 30u);
    EXPECT_TRUE(optional.messages.empty());
    EXPECT_TRUE(optional.audio.empty());

    ConfigurationFields fields;
    fields.sound = 2;
    game.writeConfiguration(fields);
    game.writeScripts(kSequence);
    // Same files but sound = 2 and no device: start-up runs no frames and shows exactly one
    // message.
    const HeadlessRun required = runHeadless(game.host(), 30, noDevice);
    EXPECT_EQ(required.report.frames, 0u);
    ASSERT_EQ(required.messages.size(), 1u);
    EXPECT_EQ(required.messages[0].caption, cp932::fromUtf8("サウンド初期化エラー").value());

    // The folder still holds sound = 2; with a device, start-up runs all 30 frames with no
    // message.
    const HeadlessRun withDevice = runHeadless(game.host(), 30);
    EXPECT_EQ(withDevice.report.frames, 30u);
    EXPECT_TRUE(withDevice.messages.empty());
}

}  // namespace
}  // namespace qalen::test
