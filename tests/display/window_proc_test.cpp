/*
 * Drives the display service through pumpMessages, with events injected into the test platform or
 * posted to the engine's message queue. It checks where each window message lands in the input
 * state, the window records and the engine globals. The fixture creates the window records before
 * the main window, and each test then injects events and pumps. Closing is checked for each close
 * mode, and the confirmation dialog through the headless display's queued answers. The quit
 * message is checked for its exit code and for the messages it leaves queued.
 */
#include "display/display_service.hpp"

#include <gtest/gtest.h>

#include "base/cp932.hpp"
#include "core/engine.hpp"
#include "core/message_pump.hpp"
#include "display/display_service.hpp"
#include "support/recording_message_sink.hpp"
#include "support/test_platform.hpp"

namespace qalen {
namespace {

using platform::InputEvent;

class WindowProc : public ::testing::Test {
  protected:
    test::TestPlatform platform;
    testing::RecordingMessageSink sink;
    Engine engine{platform, sink, EngineOptions{}};

    void SetUp() override {
        engine.display().createWindowRecords();
        ASSERT_TRUE(engine.display().createMainWindow());
    }
    // Pushes onto the platform's injected input, which the next pumpMessages call reads.
    void inject(InputEvent event) { platform.injectedInput->push(event); }
    // Window index 0 is the main window; every other field keeps its default.
    static InputEvent event(InputEvent::Type type, int window = 0) {
        InputEvent e;
        e.type = type;
        e.window = window;
        return e;
    }
};

TEST_F(WindowProc, InputEventsAreRecordedAsTheirMessagesSay) {
    InputEvent key = event(InputEvent::Type::KeyDown);
    key.key = 0x41;
    InputEvent right = event(InputEvent::Type::MouseDown);
    right.button = 1;
    InputEvent wheel = event(InputEvent::Type::MouseWheel);
    wheel.wheel = -120;
    inject(event(InputEvent::Type::Activate));
    inject(key);
    inject(event(InputEvent::Type::MouseMove));
    inject(right);
    inject(wheel);
    inject(event(InputEvent::Type::Activate, 7));  // no such window: ignored

    // True here means the message loop goes on.
    EXPECT_TRUE(pumpMessages(engine));
    const display::InputState& input = engine.display().state().input;
    EXPECT_EQ(engine.display().state().windows[0].active, 1);
    EXPECT_EQ(input.lastKey, 0x41u);
    // One move and one right press each record 128, while the left button stays 0; button 1 is
    // recorded as lastButton 2.
    EXPECT_EQ(input.mouseMoved, 128);
    EXPECT_EQ(input.mouseRight, 128);
    EXPECT_EQ(input.mouseLeft, 0);
    EXPECT_EQ(input.lastButton, 2);
    EXPECT_EQ(input.wheelDelta, -120);
    // The injected events are all handled within the pump, leaving the engine's queue empty.
    EXPECT_TRUE(engine.messageQueue.empty());

    inject(event(InputEvent::Type::Deactivate));
    // menuCommand keeps only the low 16 bits of the posted value: 0x12345 gives 0x2345.
    engine.messageQueue.post(WM_COMMAND, 0, 0x12345);
    pumpMessages(engine);
    EXPECT_EQ(engine.display().state().windows[0].active, 0);
    EXPECT_EQ(input.menuCommand, 0x2345u);
    EXPECT_EQ(engine.globals.windowBusy, 0);
}

TEST_F(WindowProc, ClosingTheMainWindowFollowsItsCloseMode) {
    struct Case {
        display::CloseMode mode;
        bool runs;   // the message loop goes on
        bool quits;  // the engine is asked to end
        bool windowExists;
        bool closeEvent;  // only a script event was raised
    };
    // With no answer queued, the Confirm case is taken as confirmed and closes.
    const Case cases[] = {
        {display::CloseMode::RaiseEvent, true, false, true, true},
        {display::CloseMode::Confirm, false, true, false, false},  // nothing asks yet: confirmed
        {display::CloseMode::Stop, false, true, false, false},
        {display::CloseMode::WindowOnly, true, false, false, false},
    };
    for (const Case& c : cases) {
        // Each case gets its own platform and engine, so one case's closed window or quit state
        // cannot carry into the next.
        test::TestPlatform p;
        testing::RecordingMessageSink s;
        Engine e{p, s, EngineOptions{}};
        e.display().createWindowRecords();
        ASSERT_TRUE(e.display().createMainWindow());
        e.display().state().windows[0].closeMode = c.mode;
        p.injectedInput->push(event(InputEvent::Type::Close));
        const int mode = static_cast<int>(c.mode);
        EXPECT_EQ(pumpMessages(e), c.runs) << "mode " << mode;
        EXPECT_EQ(e.globals.quitting(), c.quits) << "mode " << mode;
        EXPECT_EQ(e.display().closedByUser(), c.quits) << "mode " << mode;
        EXPECT_EQ(e.display().state().windows[0].exists, c.windowExists) << "mode " << mode;
        // Checks the platform's window as well as the engine's record of it.
        EXPECT_EQ(p.display->state(0).created, c.windowExists) << "mode " << mode;
        EXPECT_EQ(e.display().state().input.closeRequested != 0, c.closeEvent) << "mode " << mode;
        // In every mode the frame must not be left suspended.
        EXPECT_EQ(e.globals.frameSuspended, 0) << "mode " << mode;
    }
}

TEST_F(WindowProc, TheConfirmationAsksWithTheTitleAndNoKeepsTheGameRunning) {
    display::WindowRecord& main = engine.display().state().windows[0];
    main.title = cp932::fromUtf8("ゲーム").value();
    // The "no" answer comes first, because after "yes" the main window no longer exists.
    for (bool yes : {false, true}) {
        platform.headlessDisplay->addAnswer(yes);
        inject(event(InputEvent::Type::Close));
        EXPECT_EQ(pumpMessages(engine), !yes);
        EXPECT_EQ(engine.globals.quitting(), yes);
        EXPECT_EQ(main.exists, !yes);
        EXPECT_EQ(engine.display().state().input.closeRequested, 0);  // no script event either way
        EXPECT_EQ(engine.globals.frameSuspended, 0);
    }
    ASSERT_EQ(platform.headlessDisplay->questions().size(), 2u);
    EXPECT_EQ(platform.headlessDisplay->questions()[0].caption, "ゲーム");
    EXPECT_EQ(platform.headlessDisplay->questions()[0].text, "終了します。よろしいですか？");
}

TEST_F(WindowProc, MaximiseAndMinimiseRaiseTheirEventsAndARefusalIsUndone) {
    inject(event(InputEvent::Type::Minimize));
    inject(event(InputEvent::Type::Maximize));
    pumpMessages(engine);
    const display::InputState& input = engine.display().state().input;
    EXPECT_EQ(input.minimizeRequested, 1);
    EXPECT_EQ(input.maximizeRequested, 1);
    EXPECT_TRUE(engine.display().state().view.maximized);
    inject(event(InputEvent::Type::Restore));
    pumpMessages(engine);
    EXPECT_FALSE(engine.display().state().view.maximized);

    engine.display().state().windows[0].minimizeAllowed = 0;
    // The platform window is put into the minimised state first, so that the refusal's restore can
    // be seen.
    platform.headlessDisplay->minimize(0);
    inject(event(InputEvent::Type::Minimize));
    pumpMessages(engine);
    EXPECT_FALSE(platform.headlessDisplay->state(0).minimized);  // restored again
}

TEST_F(WindowProc, AStoppingEngineEndsItsLoopEvenWhenOnlyTheWindowWouldClose) {
    // Otherwise nothing would ever post the quit message and the loop would wait forever.
    engine.display().state().windows[0].closeMode = display::CloseMode::WindowOnly;
    // The quit is requested before WM_CLOSE, so even WindowOnly mode must end the pump and clear
    // runFlag.
    engine.requestQuit();
    engine.messageQueue.post(WM_CLOSE, 0);
    EXPECT_FALSE(pumpMessages(engine));
    EXPECT_EQ(engine.globals.runFlag, 0);
}

TEST_F(WindowProc, TheDesktopsQuitClosesWithoutAsking) {
    inject(event(InputEvent::Type::Quit));
    // A desktop quit ends the pump without a question and counts as closed by the user.
    EXPECT_FALSE(pumpMessages(engine));
    EXPECT_TRUE(engine.display().closedByUser());
    EXPECT_EQ(engine.runEnd(), RunEnd::Closed);
}

TEST_F(WindowProc, TheQuitMessageStopsThePumpAndCarriesTheExitCode) {
    // The quit is posted before the key-down, so the pump stops at the quit and the key-down is
    // never handled.
    engine.messageQueue.postQuit(3);
    engine.messageQueue.post(WM_KEYDOWN, 0, 0x20);
    EXPECT_FALSE(pumpMessages(engine));
    EXPECT_EQ(engine.process.exitCode, 3);
    EXPECT_EQ(engine.display().state().input.lastKey, 0u);  // left in the queue
}

}  // namespace
}  // namespace qalen
