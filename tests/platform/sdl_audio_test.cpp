// The desktop sound output on SDL's dummy driver: the device pulls the mix in the asked format.
#include "platform/sdl/sdl_audio.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sdl_fixture.hpp"

namespace qalen::platform {
namespace {

class SdlAudioTest : public test::SdlFixture {
  protected:
    // Resetting in this hook frees the audio object whenever the fixture calls it, instead of
    // waiting for member destruction.
    void releaseSdlObjects() override { audio.reset(); }
    std::unique_ptr<SdlAudio> audio = std::make_unique<SdlAudio>();
};

TEST_F(SdlAudioTest, TheDevicePullsTheMixUntilClosed) {
    // Atomics because the mix runs on the audio device's own thread while the test reads the
    // counters.
    std::atomic<int> calls{0}, badFrames{0};
    AudioFormat format{22050, 2};
    if (!audio->open(format, [&](float* out, int frames) {
            if (frames <= 0) ++badFrames;
            // Two channels means interleaved frames of two floats, so frames * 2 samples are
            // written.
            for (int i = 0; i < frames * 2; ++i) out[i] = 0.25f;
            ++calls;
        }))
        GTEST_SKIP() << "no dummy sound device: " << SDL_GetError();
    EXPECT_TRUE(audio->isOpen());
    EXPECT_EQ(audio->format().sampleRate, 22050);
    EXPECT_EQ(audio->format().channels, 2);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 5 ms for at least two mix calls, giving up after 10 s.
    while (calls < 2 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(calls, 2);
    EXPECT_EQ(badFrames, 0);

    audio->close();
    EXPECT_FALSE(audio->isOpen());
    const int afterClose = calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(calls, afterClose) << "no mix runs once the device is closed";
}

TEST_F(SdlAudioTest, RefusesFormatsItCannotMixAndAMissingMix) {
    auto mix = [](float*, int) {};
    // A zero rate, zero or nine channels and a missing mix are each refused, and no attempt leaves
    // the device open.
    EXPECT_FALSE(audio->open(AudioFormat{0, 2}, mix));
    EXPECT_FALSE(audio->open(AudioFormat{44100, 0}, mix));
    EXPECT_FALSE(audio->open(AudioFormat{44100, 9}, mix));
    EXPECT_FALSE(audio->open(AudioFormat{44100, 2}, nullptr));
    EXPECT_FALSE(audio->isOpen());
}

}  // namespace
}  // namespace qalen::platform
