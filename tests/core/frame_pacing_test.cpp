#include "core/frame_pacing.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/engine.hpp"
#include "support/recording_message_sink.hpp"
#include "support/test_platform.hpp"

namespace qalen {
namespace {

TEST(FrameInterval, FixedPointCarry) {
    struct Case {
        std::int32_t fps;
        std::vector<std::uint32_t> firstIntervals;
    };
    const Case cases[] = {
        {60, {16, 17, 16, 17, 17, 16, 17, 17, 16, 17, 17, 16}},
        {50, {20, 20, 20, 20}},
        {30, {33, 33, 33, 34, 33, 33, 34}},
        {24, {41, 42, 41, 42, 42, 41, 42}},
        {1, {1000, 1000}},
        {0, {1000, 1000}},  // a rate of 0 or below paces as 1 fps instead of dividing by zero
        {-5, {1000, 1000}},
    };
    for (const Case& c : cases) {
        std::uint32_t accu = 0;
        std::vector<std::uint32_t> got;
        for (std::size_t i = 0; i < c.firstIntervals.size(); ++i)
            got.push_back(nextFrameInterval(accu, c.fps));
        EXPECT_EQ(got, c.firstIntervals) << "fps " << c.fps;
    }
}

TEST(FrameInterval, SumIsTheTruncatedStepTimesTheFrameCount) {
    // The carry telescopes: n frames take floor(n * floor(65536000 / fps) / 65536) ms. At 60 fps the step is
    // truncated, so the first 60 frames take 999 ms and the next 60 take 1000.
    for (std::int32_t fps : {60, 59, 30, 24, 7, 144, 1000}) {
        std::uint32_t accu = 0;
        std::uint64_t sum = 0;
        const std::uint64_t step = 65536000u / static_cast<std::uint32_t>(fps);
        for (std::uint64_t n = 1; n <= 600; ++n) {
            sum += nextFrameInterval(accu, fps);
            ASSERT_EQ(sum, n * step / 65536) << "fps " << fps << " frame " << n;
        }
    }
    std::uint32_t accu = 0;
    std::uint32_t first = 0, second = 0;
    for (int i = 0; i < 60; ++i) first += nextFrameInterval(accu, 60);
    for (int i = 0; i < 60; ++i) second += nextFrameInterval(accu, 60);
    EXPECT_EQ(first, 999u);
    EXPECT_EQ(second, 1000u);
}

class FramePacing : public ::testing::Test {
  protected:
    static constexpr std::uint64_t kStart = 10000;
    test::TestPlatform platform{test::TestPlatformOptions::clockAt(kStart)};
    testing::RecordingMessageSink sink;
    Engine engine{platform, sink, EngineOptions{}};

    void SetUp() override { engine.globals.lastFrameTime = static_cast<std::uint32_t>(kStart); }
    std::uint32_t now() { return platform.clock->timeGetTime(); }
};

// One frame: the frame's work takes `workMs`, then the pacing runs.
struct FrameStep {
    std::uint32_t workMs;
    std::uint32_t expectedSleepMs;
    bool expectedSkip;
    std::int64_t expectedReference;  // lastFrameTime after the frame, relative to the clock after the frame
};

void runSteps(Engine& engine, platform::VirtualClock& clock, const std::vector<FrameStep>& steps) {
    int frame = 0;
    for (const FrameStep& step : steps) {
        ++frame;
        clock.sleepMs(step.workMs);
        const std::uint32_t before = clock.timeGetTime();
        const bool skip = waitFrameInterval(engine);
        const std::uint32_t after = clock.timeGetTime();
        EXPECT_EQ(after - before, step.expectedSleepMs) << "frame " << frame;
        EXPECT_EQ(skip, step.expectedSkip) << "frame " << frame;
        EXPECT_EQ(static_cast<std::int32_t>(engine.globals.lastFrameTime - after), step.expectedReference)
            << "frame " << frame;
        EXPECT_EQ(engine.globals.frameStartTime, engine.globals.lastFrameTime) << "frame " << frame;
        EXPECT_EQ(engine.globals.pacingWait, 0) << "frame " << frame;
    }
}

TEST_F(FramePacing, OnTimeFramesSleepTheRestOfTheirInterval) {
    runSteps(engine, *platform.virtualClock,
             {{0, 16, false, 0}, {0, 17, false, 0}, {5, 11, false, 0}, {16, 1, false, 0}, {17, 0, false, 0}});
    EXPECT_EQ(now(), kStart + 16 + 17 + 16 + 17 + 17);
}

TEST_F(FramePacing, LateFramesCarryTheirLatenessIntoTheReference) {
    runSteps(engine, *platform.virtualClock,
             {
                 {36, 0, false, 20},  // 20 ms late: the reference moves 20 ms into the future
                 {0, 0, false, 0},   // elapsed wraps below zero: treated as dropped lateness, reference = now
                 {0, 16, false, 0},  // back on the beat
                 {17 + 51, 0, true, 51},  // three intervals late (interval 17): the next frame skips
                 {0, 0, false, 0},
                 {16 + 47, 0, false, 47},  // one millisecond short of three intervals (interval 16)
                 {0, 0, false, 0},
                 {17 + 249, 0, true, 249},  // the most lateness that is still carried
                 {0, 0, false, 0},
                 {17 + 250, 0, false, 0},  // 250 ms or more is dropped, and dropped lateness never skips
                 {16 + 5000, 0, false, 0},
             });
}

TEST_F(FramePacing, SkippingCanBeSwitchedOff) {
    engine.globals.frameSkipEnabled = 0;
    runSteps(engine, *platform.virtualClock, {{16 + 100, 0, false, 100}});
}

TEST_F(FramePacing, ZeroOrNegativeRatePacesAtOneFramePerSecond) {
    for (std::int32_t fps : {0, -1, INT32_MIN}) {
        engine.globals.framesPerSecond = fps;
        runSteps(engine, *platform.virtualClock, {{0, 1000, false, 0}, {400, 600, false, 0}});
        EXPECT_EQ(engine.globals.framesPerSecond, fps);  // the script's value is kept
    }
}

TEST_F(FramePacing, TheMillisecondClockWrapsWithoutAHitch) {
    test::TestPlatform wrapping(test::TestPlatformOptions::clockAt((std::uint64_t{1} << 32) - 20));
    Engine late(wrapping, sink, EngineOptions{});
    late.globals.lastFrameTime = wrapping.clock->timeGetTime();
    runSteps(late, *wrapping.virtualClock, {{0, 16, false, 0}, {0, 17, false, 0}, {10, 6, false, 0}});
    EXPECT_EQ(wrapping.clock->timeGetTime(), 29u);
}

}  // namespace
}  // namespace qalen
