/*
 * Tests runFrame, the per-frame step of the engine, together with requestClose, message pumping,
 * runEnd and the cursor and key update, on a TestPlatform whose virtual clock and display record
 * what the engine did. The fixture creates the window records and the main window and starts frame
 * timing; each test then drives frames or injected input and reads engine.globals and the display
 * state. The cursor tests build an engine for each case so the view geometry can be set before the
 * main window is created.
 */
#include "core/frame_cycle.hpp"

#include <gtest/gtest.h>

#include "core/cursor_positions.hpp"
#include "core/engine.hpp"
#include "core/message_pump.hpp"
#include "display/display_service.hpp"
#include "support/recording_message_sink.hpp"
#include "support/test_platform.hpp"

namespace qalen {
namespace {

class FrameCycle : public ::testing::Test {
  protected:
    test::TestPlatform platform;
    testing::RecordingMessageSink sink;
    Engine engine{platform, sink, EngineOptions{}};

    void SetUp() override {
        engine.display().createWindowRecords();
        ASSERT_TRUE(engine.display().createMainWindow());
        // Timing starts from the current virtual time, so the first frame is paced from setup and
        // not from zero.
        engine.globals.lastFrameTime = platform.clock->timeGetTime();
    }
};

TEST_F(FrameCycle, AFrameCountsPassesAndPaces) {
    EXPECT_EQ(runFrame(engine), 0);
    EXPECT_EQ(runFrame(engine), 0);
    EXPECT_EQ(engine.globals.frameCount, 2u);
    EXPECT_EQ(engine.globals.threadPassCount, 2u);
    // The first two intervals are 16 and 17 ms, so two paced frames move the virtual clock 33 ms
    // past its 10000 ms start.
    EXPECT_EQ(platform.clock->nowMs(), 10000u + 16 + 17);
}

TEST_F(FrameCycle, TheMainWindowShowsOnTheFirstFrameWhenConfigured) {
    engine.display().state().windows[0].showAtFirstFrame = 1;
    runFrame(engine);
    EXPECT_TRUE(platform.display->state(0).visible);
    // The window is hidden by hand to show that a later frame does not show it again.
    platform.display->show(0, false);
    runFrame(engine);
    EXPECT_FALSE(platform.display->state(0).visible);  // the first frame only
}

TEST_F(FrameCycle, SuspendedAndStoppingFramesDoNothing) {
    engine.globals.frameSuspended = 1;
    engine.requestQuit();
    EXPECT_EQ(runFrame(engine), 0);  // suspended wins: the close confirmation is still open
    engine.globals.frameSuspended = 0;
    // Once no longer suspended, the pending quit makes runFrame return 1.
    EXPECT_EQ(runFrame(engine), 1);
    // Both calls count as frames, but neither made a thread pass or advanced the clock, so neither
    // was paced.
    EXPECT_EQ(engine.globals.frameCount, 2u);
    EXPECT_EQ(engine.globals.threadPassCount, 0u);
    EXPECT_EQ(platform.clock->nowMs(), 10000u);
}

TEST_F(FrameCycle, ALateFrameMakesTheNextSkipComposition) {
    // The first frame works 77 ms against a 16 ms interval and ends 61 ms late.
    std::uint32_t workMs = 17 + 60;  // the first interval is 16: 61 ms late is more than three intervals
    engine.frameWorkHook = [&](Engine&) { platform.virtualClock->sleepMs(workMs); };
    runFrame(engine);
    EXPECT_EQ(engine.globals.skipCompose, 1);
    workMs = 0;
    runFrame(engine);
    // An on-time frame clears the skip, so only the frame after a late one is affected.
    EXPECT_EQ(engine.globals.skipCompose, 0);
}

TEST_F(FrameCycle, RequestCloseEndsTheLoopThroughTheMainWindow) {
    // requestClose only queues WM_CLOSE; the close takes effect when pumpMessages handles it and
    // returns false.
    requestClose(engine);
    EXPECT_EQ(engine.messageQueue.peek()->id, WM_CLOSE);
    EXPECT_FALSE(pumpMessages(engine));
    EXPECT_FALSE(engine.display().state().windows[0].exists);
    EXPECT_EQ(engine.runEnd(), RunEnd::Quit);
}

TEST(RunEnd, StopErrorsWinOverClosesAndQuits) {
    test::TestPlatform platform;
    testing::RecordingMessageSink sink;
    Engine engine{platform, sink, EngineOptions{}};
    EXPECT_EQ(engine.runEnd(), RunEnd::Frames);
    engine.requestQuit();
    // Each later cause outranks the one before: Frames by default, then Quit, then Closed after
    // the desktop quit event.
    EXPECT_EQ(engine.runEnd(), RunEnd::Quit);
    platform::InputEvent desktopQuit;
    desktopQuit.type = platform::InputEvent::Type::Quit;
    engine.display().postInputEvent(desktopQuit);
    EXPECT_EQ(engine.runEnd(), RunEnd::Closed);
    // Setting quitRequested to 1 makes runEnd report Error, ahead of the pending close and quit.
    engine.globals.quitRequested = 1;
    EXPECT_EQ(engine.runEnd(), RunEnd::Error);
    EXPECT_STREQ(runEndName(RunEnd::Error), "error");
}

TEST(CursorPositions, ScaledToTheLogicalSizeWithOutsideFlags) {
    struct Case {
        int mouseX, mouseY;
        int expectX, expectY;
        bool outside, outsideMargin;
    };
    // Logical 640x480 shown as a 1280x960 view at offset (20, 10) in the client area.
    const Case cases[] = {
        {20, 10, 0, 0, false, false},
        {1299, 969, 639, 479, false, false},
        {1300, 970, 640, 480, true, false},  // just outside, still inside the margin (10 x 5 logical)
        {0, 0, -10, -5, true, false},
        {-2, 0, -11, -5, true, true},
        {20 + 1280 + 20, 10, 650, 0, true, true},
    };
    // The view is shown at scale 2 with offset (20, 10). For example, (1299, 969) maps to ((1299 -
    // 20) / 2, (969 - 10) / 2) = (639, 479), and (-2, 0) maps to (-11, -5), one past the 10-unit
    // margin. (1320, 10) maps to x 650, also beyond it.
    for (const Case& c : cases) {
        test::TestPlatform platform;
        testing::RecordingMessageSink sink;
        Engine engine{platform, sink, EngineOptions{}};
        engine.display().createWindowRecords();
        // The fields are the view size 1280x960, its offset (20, 10) and the logical size 640x480.
        engine.display().state().view = {1280, 960, 20, 10, 640, 480};
        engine.display().state().windows[0].width = 640;
        engine.display().state().windows[0].height = 480;
        ASSERT_TRUE(engine.display().createMainWindow());
        engine.display().state().windows[0].active = 1;
        platform::InputEvent move;
        move.type = platform::InputEvent::Type::MouseMove;
        move.x = c.mouseX;
        move.y = c.mouseY;
        platform.injectedInput->push(move);
        pumpMessages(engine);
        updateCursorPositions(engine);
        const display::WindowRecord& w = engine.display().state().windows[0];
        EXPECT_EQ(w.cursorX, c.expectX) << c.mouseX << "," << c.mouseY;
        EXPECT_EQ(w.cursorY, c.expectY) << c.mouseX << "," << c.mouseY;
        EXPECT_EQ(w.cursorOutside, c.outside) << c.mouseX << "," << c.mouseY;
        EXPECT_EQ(w.cursorOutsideMargin, c.outsideMargin) << c.mouseX << "," << c.mouseY;
        // Windows that do not exist sit at (0, 0), outside.
        EXPECT_EQ(engine.display().state().windows[1].cursorOutside, 1);
        EXPECT_EQ(engine.display().state().windows[1].cursorOutsideMargin, 1);
    }
}

TEST(CursorPositions, KeysAreReadOnlyWhileAnEngineWindowIsActive) {
    test::TestPlatform platform;
    testing::RecordingMessageSink sink;
    Engine engine{platform, sink, EngineOptions{}};
    engine.display().createWindowRecords();
    platform::InputEvent space;
    space.type = platform::InputEvent::Type::KeyDown;
    space.key = 0x20;
    platform.injectedInput->push(space);
    pumpMessages(engine);
    // A state at index 0x300 is set directly, to show that the update also clears it.
    engine.display().state().input.keyStates[0x300] = 0x80;
    // Any active engine window is enough, not only the main window.
    engine.display().state().windows[2].active = 1;
    updateCursorPositions(engine);
    // The injected space key reads as pressed, 0x80.
    EXPECT_EQ(engine.display().state().input.keyStates[0x20], 0x80);
    engine.display().state().windows[2].active = 0;
    updateCursorPositions(engine);
    // With no engine window active, every key state is cleared, including those that were set
    // directly.
    EXPECT_EQ(engine.display().state().input.keyStates[0x20], 0);
    EXPECT_EQ(engine.display().state().input.keyStates[0x300], 0);
}

}  // namespace
}  // namespace qalen
