/*
 * Tests the software mixer: buffers are made from a PCM format and a byte size, filled with
 * writeRegion, started with play(loop), and mix turns every playing buffer into interleaved stereo
 * floats while moving each buffer's byte cursors. The tests check which formats are refused, a new
 * buffer's state, cursor and write-lead arithmetic, looping and one-shot ends, linear resampling
 * across the wrap, volume and pan scaling, and the handle lifetime. A last test mixes on a second
 * thread while buffers are created, changed and released, to show both sides can run at once.
 */
#include "sound/mixer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "sound/wav_builder.hpp"

namespace qalen::sound {
namespace {

constexpr PcmFormat kMono16At48k{1, 48000, 16};

// mix writes left and right floats for each frame, so the vector holds two values per frame.
std::vector<float> mixFrames(Mixer& mixer, std::size_t frames) {
    std::vector<float> out(frames * 2);
    mixer.mix(out.data(), frames);
    return out;
}

TEST(Mixer, RefusesBuffersNoOutputCouldPlay) {
    Mixer mixer;
    struct Case {
        PcmFormat format;
        std::uint32_t size;
    };
    // Refused in order: zero channels, three channels, 12-bit samples, 99 Hz, 200001 Hz, zero
    // bytes, 6 bytes (not a whole 4-byte stereo 16-bit frame), and a 256 MiB buffer; the accepted
    // case afterwards shows 200000 Hz is still in range.
    const Case cases[] = {
        {{0, 22050, 16}, 4}, {{3, 22050, 16}, 12}, {{1, 22050, 12}, 4}, {{1, 99, 8}, 4},
        {{1, 200001, 8}, 4}, {{2, 22050, 16}, 0},  {{2, 22050, 16}, 6}, {{1, 8000, 8}, 0x10000000},
    };
    for (const auto& c : cases) EXPECT_FALSE(mixer.createBuffer(c.format, c.size)) << c.size;
    // A refused request leaves no buffer behind.
    EXPECT_EQ(mixer.bufferCount(), 0u);
    EXPECT_TRUE(mixer.createBuffer({2, 200000, 16}, 4));
}

TEST(Mixer, NewBufferIsStoppedSilentCentredAtFullVolume) {
    Mixer mixer;
    // 22050 * 2 bytes is one second of 8-bit stereo at 22050 Hz.
    BufferHandle eight = mixer.createBuffer({2, 22050, 8}, 22050 * 2);
    ASSERT_TRUE(eight);
    EXPECT_FALSE(eight.isPlaying());
    EXPECT_EQ(eight.volume(), 0);
    EXPECT_EQ(eight.pan(), 0);
    EXPECT_EQ(eight.frequency(), 22050u);
    // A new buffer's contents read back as silence on both sides.
    const FrameSample sample = *eight.frameAtPlayCursor();
    EXPECT_EQ(sample.left, 0);  // 8-bit silence is 128
    EXPECT_EQ(sample.right, 0);
    eight.play(true);
    for (float v : mixFrames(mixer, 256)) EXPECT_EQ(v, 0.0f);
}

// A 100 ms ring of three DC segments played at the output rate: each output sample is the segment's value.
class DcRing : public ::testing::Test {
  protected:
    void SetUp() override {
        // 4800 mono 16-bit frames are 9600 bytes, 100 ms at 48000 Hz.
        buffer = mixer.createBuffer(kMono16At48k, 4800 * 2);
        ASSERT_TRUE(buffer);
        // Three segments of 1600 frames fill the ring exactly: frames 0..1599 hold 1000,
        // 1600..3199 hold 2000, 3200..4799 hold 3000.
        ASSERT_TRUE(buffer.writeRegion(0, test::dcSegments16({1000, 2000, 3000}, 1600)));
    }
    Mixer mixer;
    BufferHandle buffer;
};

TEST_F(DcRing, PlayCursorFollowsTheMixedFramesAndWritesLeadByTenMilliseconds) {
    buffer.play(true);
    const auto out = mixFrames(mixer, 1600);
    // 16-bit samples become floats by dividing by 32768.
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 1000.0f / 32768.0f) << i;
    const BufferCursors c = *buffer.cursors();
    // Cursors count bytes: 1600 frames * 2 bytes = 3200.
    EXPECT_EQ(c.play, 3200u);
    // The write cursor leads by 480 frames, 10 ms at 48000 Hz, which is 960 bytes.
    EXPECT_EQ(c.write, 3200u + 480 * 2);
    // The next frame is the first of the second segment.
    EXPECT_EQ(mixFrames(mixer, 1)[0], 2000.0f / 32768.0f);
}

TEST_F(DcRing, LoopingWrapsAndOneShotStopsAtTheEnd) {
    buffer.play(true);
    // After 4700 frames, 100 remain before the end at 4800, so output 99 is the last 3000 frame
    // and output 100 is frame 0 again.
    mixFrames(mixer, 4700);
    auto out = mixFrames(mixer, 200);
    EXPECT_EQ(out[2 * 99], 3000.0f / 32768.0f);
    EXPECT_EQ(out[2 * 100], 1000.0f / 32768.0f);  // the first frame after the wrap
    // 4900 frames in total wrap to frame 100, byte 200.
    EXPECT_EQ(*buffer.playPosition(), 100u * 2);
    EXPECT_TRUE(buffer.isPlaying());

    ASSERT_TRUE(buffer.setPlayPosition(4700 * 2));
    // play(false) plays once: 100 frames remain, then silence, then the buffer stops with its
    // position reset to 0.
    buffer.play(false);
    out = mixFrames(mixer, 200);
    EXPECT_EQ(out[2 * 99], 3000.0f / 32768.0f);
    EXPECT_EQ(out[2 * 100], 0.0f);
    EXPECT_FALSE(buffer.isPlaying());
    EXPECT_EQ(*buffer.playPosition(), 0u);
}

TEST_F(DcRing, StopKeepsTheCursorAndPlayContinues) {
    buffer.play(true);
    mixFrames(mixer, 1000);
    // Stopping after 1000 frames keeps the cursor at byte 2000, and mix outputs silence for it.
    buffer.stop();
    for (float v : mixFrames(mixer, 100)) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(buffer.cursors()->write, 2000u);  // a stopped buffer's write cursor is its play cursor
    EXPECT_EQ(*buffer.playPosition(), 2000u);
    buffer.play(true);
    mixFrames(mixer, 600);
    // 1000 + 600 = 1600 frames, so the next frame opens the second segment; the cursor resumed
    // rather than restarting.
    EXPECT_EQ(mixFrames(mixer, 1)[0], 2000.0f / 32768.0f);
}

TEST_F(DcRing, WriteRegionWrapsAndRefusesWhatDoesNotFit) {
    // Three frames of -7 written at byte 9598: the first lands on frame 4799 and the other two
    // wrap to frames 0 and 1, while frame 2 keeps 1000.
    const Bytes data = test::dcSegments16({-7}, 3);
    ASSERT_TRUE(buffer.writeRegion(4799 * 2, data));
    ASSERT_TRUE(buffer.setPlayPosition(4799 * 2));
    EXPECT_EQ(buffer.frameAtPlayCursor()->left, -7);
    ASSERT_TRUE(buffer.setPlayPosition(2));
    EXPECT_EQ(buffer.frameAtPlayCursor()->left, -7);
    ASSERT_TRUE(buffer.setPlayPosition(4));
    EXPECT_EQ(buffer.frameAtPlayCursor()->left, 1000);
    // Offset 9600 equals the size, so it is out of range; 9601 bytes exceed the whole buffer.
    EXPECT_FALSE(buffer.writeRegion(4800 * 2, data));
    EXPECT_FALSE(buffer.writeRegion(0, Bytes(4800 * 2 + 1)));
    EXPECT_FALSE(buffer.setPlayPosition(4800 * 2));
}

TEST(Mixer, ResamplesLinearlyBetweenFramesAndAcrossTheWrap) {
    Mixer mixer(48000);
    // A 4-byte, 8-bit mono buffer at half the output rate advances half a frame per output frame.
    BufferHandle b = mixer.createBuffer({1, 24000, 8}, 4);
    ASSERT_TRUE(b.writeRegion(0, Bytes{128, 192, 64, 160}));
    b.play(true);
    // Half a frame per output frame: every other output lies halfway between two frames.
    const float expected[] = {0, 32, 64, 0, -64, -16, 32, 16, 0, 32};
    // The bytes 128, 192, 64, 160 decode as 0, 64, -64, 32; output 7 lies halfway between frame 3
    // (32) and frame 0 after the wrap (0), giving 16.
    const auto out = mixFrames(mixer, 10);
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(out[2 * i], expected[i] / 128.0f) << i;
    EXPECT_EQ(out, [&] {
        auto copy = out;
        for (std::size_t i = 0; i < copy.size(); i += 2) copy[i + 1] = copy[i];  // mono goes to both sides
        return copy;
    }());

    // One and a half frames per output frame after a frequency change; out-of-range rates are refused.
    EXPECT_TRUE(b.setPlayPosition(0));
    // 72000/48000 = 1.5 frames per output: positions 0, 1.5, 3, 4.5, 6, 7.5 wrap to 0, 1.5, 3,
    // 0.5, 2, 3.5, giving 0, 0, 32, 32, -64, 16.
    EXPECT_TRUE(b.setFrequency(72000));
    // A refused rate leaves the previous frequency in place.
    EXPECT_FALSE(b.setFrequency(99));
    EXPECT_FALSE(b.setFrequency(200001));
    EXPECT_EQ(b.frequency(), 72000u);
    const float faster[] = {0, 0, 32, 32, -64, 16};
    const auto out2 = mixFrames(mixer, 6);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(out2[2 * i], faster[i] / 128.0f) << i;
}

TEST(Mixer, VolumeAndPanScaleEachSideAndBuffersAddUp) {
    Mixer mixer;
    BufferHandle stereo = mixer.createBuffer({2, 48000, 16}, 4);
    BufferHandle mono = mixer.createBuffer({1, 48000, 8}, 1);
    // The mono byte 192 is +64/128 = 0.5 on both sides, which is the constant + 0.5 in every case.
    ASSERT_TRUE(stereo.writeRegion(0, Bytes{0x00, 0x40, 0x00, 0xE0}));  // left 16384, right -8192
    ASSERT_TRUE(mono.writeRegion(0, Bytes{128 + 64}));
    stereo.play(true);
    mono.play(true);
    struct Case {
        int volume;
        int pan;
        float left;
        float right;
    };
    // Volume -2000 scales both sides by a tenth; positive pan scales the left side the same way
    // and negative pan the right; volume -10000 silences the stereo buffer, leaving only the mono
    // 0.5.
    const Case cases[] = {
        {0, 0, 0.5f + 0.5f, -0.25f + 0.5f},
        {-2000, 0, 0.05f + 0.5f, -0.025f + 0.5f},
        {0, 2000, 0.05f + 0.5f, -0.25f + 0.5f},
        {0, -2000, 0.5f + 0.5f, -0.025f + 0.5f},
        {-10000, 0, 0.5f, 0.5f},
        {50, 20000, 0.0f + 0.5f, -0.25f + 0.5f},  // clamped to 0 and 10000
    };
    for (const auto& c : cases) {
        stereo.setVolume(c.volume);
        stereo.setPan(c.pan);
        const auto out = mixFrames(mixer, 1);
        EXPECT_NEAR(out[0], c.left, 1e-6f) << c.volume << "/" << c.pan;
        EXPECT_NEAR(out[1], c.right, 1e-6f) << c.volume << "/" << c.pan;
    }
    // Out-of-range settings are stored clamped: volume 50 becomes 0 and pan 20000 becomes 10000,
    // where the left side is silent.
    EXPECT_EQ(stereo.volume(), 0);
    EXPECT_EQ(stereo.pan(), 10000);
}

TEST(Mixer, ReleasedAndMovedHandlesRemoveTheirBufferAndRefuseCalls) {
    Mixer mixer;
    BufferHandle a = mixer.createBuffer(kMono16At48k, 2);
    BufferHandle b = mixer.createBuffer(kMono16At48k, 2);
    EXPECT_EQ(mixer.bufferCount(), 2u);
    // After the move, a holds no buffer and its calls return false or empty.
    BufferHandle moved = std::move(a);
    EXPECT_FALSE(a.play(true));
    EXPECT_FALSE(a.cursors());
    EXPECT_TRUE(moved.play(true));
    // release removes the buffer from the mixer, and the handle then reports that it is not
    // playing.
    moved.release();
    EXPECT_FALSE(moved.isPlaying());
    EXPECT_EQ(mixer.bufferCount(), 1u);
    BufferHandle reused = mixer.createBuffer(kMono16At48k, 4);  // takes the freed slot
    EXPECT_EQ(reused.sizeBytes(), 4u);
    // The other buffer keeps its size, so reusing the freed slot touched only that slot.
    EXPECT_EQ(b.sizeBytes(), 2u);
    EXPECT_EQ(mixer.bufferCount(), 2u);
}

TEST(Mixer, OutputThreadMixesWhileBuffersAreMadeChangedAndReleased) {
    Mixer mixer;
    std::atomic<bool> running{true};
    // The output thread mixes in a loop until running is cleared, at the same time as every change
    // below.
    std::thread output([&] {
        std::vector<float> out(256 * 2);
        while (running) mixer.mix(out.data(), 256);
    });
    const Bytes ramp = test::dcSegments16({100, -100, 200}, 300);
    for (int i = 0; i < 300; ++i) {
        BufferHandle b =
            mixer.createBuffer({static_cast<std::uint16_t>(1 + i % 2), 8000 + 100u * i, 16}, 1800);
        ASSERT_TRUE(b);
        b.play(i % 3 != 0);
        // ramp holds 3 * 300 * 2 = 1800 bytes, the whole buffer, so any offset above 0 makes the
        // write wrap.
        b.writeRegion(static_cast<std::uint32_t>(i * 2 % 1800), ramp);
        b.setVolume(-i * 10);
        b.setPan(i * 20 - 3000);
        // Frequencies run from 4000 to 18950 Hz, all within 100..200000.
        b.setFrequency(4000 + 50u * i);
        // Odd buffers are released here; even ones go when their handle leaves scope, which the
        // final count of 0 confirms.
        if (i % 2) b.release();
    }
    running = false;
    output.join();
    EXPECT_EQ(mixer.bufferCount(), 0u);
}

}  // namespace
}  // namespace qalen::sound
