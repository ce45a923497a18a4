// The per-frame input update: the counter state machine, the mouse values (held while down, a click inside
// one frame counted once), the outside margin, the wheel, joysticks and the cursor's auto-hide on the engine
// clock.
#include <gtest/gtest.h>

#include "core/cursor_positions.hpp"
#include "core/engine.hpp"
#include "core/message_pump.hpp"
#include "display/display_service.hpp"
#include "display/key_counters.hpp"
#include "support/recording_message_sink.hpp"
#include "support/test_platform.hpp"

namespace qalen {
namespace {

using display::InputState;
using platform::InputEvent;

// The fixture creates a 640 x 480 main window before each test. Injected events wait in the
// platform queue until frame() pumps them.
class InputUpdate : public ::testing::Test {
  protected:
    test::TestPlatform platform;
    testing::RecordingMessageSink sink;
    Engine engine{platform, sink, EngineOptions{}};

    void SetUp() override {
        engine.display().createWindowRecords();
        display::WindowRecord& main = engine.display().state().windows[0];
        main.width = 640;
        main.height = 480;
        engine.display().state().view.viewWidth = 640;
        engine.display().state().view.viewHeight = 480;
        ASSERT_TRUE(engine.display().createMainWindow());
    }
    // Queues one event with the cursor at (x, y), which defaults to 10,10 inside the window. Key
    // and button stay 0 unless given.
    void inject(InputEvent::Type type, int key = 0, int button = 0, int x = 10, int y = 10) {
        InputEvent e;
        e.type = type;
        e.key = key;
        e.button = button;
        e.x = x;
        e.y = y;
        platform.injectedInput->push(e);
    }
    // One frame's worth of input: the pump, the cursor and key state, the update.
    void frame() {
        // The pump applies the queued events first, so the cursor and key state read next see
        // them. updateInput then advances the counters against the virtual clock's current time.
        pumpMessages(engine);
        updateCursorPositions(engine);
        engine.display().updateInput(platform.virtualClock->nowMs());
    }
    const InputState& input() { return engine.display().state().input; }
    std::int64_t counter(int index) { return input().counter[static_cast<std::size_t>(index)]; }
};

// Bit 0x80 in keyStates marks the key as down. A press sets the counter to 1 and each held frame
// adds 1. A release sets it to -1 and each further released frame subtracts 1. pressCount rises
// once per new press, so the trace ends with counter 1 and pressCount 2.
TEST(KeyCounters, TheStateMachineCountsFramesHeldAndReleased) {
    InputState in;
    const bool frames[] = {false, true, true, true, false, false, true};
    const std::int64_t counters[] = {-1, 1, 2, 3, -1, -2, 1};
    const std::int64_t presses[] = {0, 1, 1, 1, 1, 1, 2};
    for (std::size_t f = 0; f < std::size(frames); ++f) {
        in.keyStates[65] = frames[f] ? 0x80 : 0;
        display::advanceInput(in, 65);
        EXPECT_EQ(in.counter[65], counters[f]) << "frame " << f;
        EXPECT_EQ(in.pressCount[65], presses[f]) << "frame " << f;
    }
}

TEST(KeyCounters, WatchedKeysAndJoystickAxes) {
    int watched = 0;
    for (int vk = 0; vk < 256; ++vk) watched += display::isWatchedKey(vk) ? 1 : 0;
    EXPECT_EQ(watched, 117);
    EXPECT_FALSE(display::isWatchedKey(1));  // the mouse's inputs are not keys
    // The expected positions show a dead zone: every value from -7999 to 7999 gives the centre
    // 0x7FFF. The value 8000 gives 0x7FFF + 8000 * 0x8000 / 32767, which is 40767 in integer
    // arithmetic, and the extremes map to 0 and 0xFFFF.
    const std::pair<int, std::uint32_t> axes[] = {{-32768, 0},     {32767, 0xFFFF},
                                                  {0, 0x7FFF},     {7999, 0x7FFF},
                                                  {-7999, 0x7FFF}, {8000, 0x7FFF + 8000 * 0x8000 / 32767}};
    for (auto [value, position] : axes) EXPECT_EQ(display::joystickPosition(value), position) << value;
}

TEST_F(InputUpdate, KeysPassTheStateMachineAndInputZeroIsAnyKey) {
    inject(InputEvent::Type::KeyDown, 0x41);
    frame();
    EXPECT_EQ(counter(0x41), 1);
    // Input 0 follows the key, counting as held while a key is down.
    EXPECT_EQ(counter(0), 1);
    frame();
    EXPECT_EQ(counter(0x41), 2);
    inject(InputEvent::Type::KeyUp, 0x41);
    frame();
    EXPECT_EQ(counter(0x41), -1);
    EXPECT_EQ(counter(0), -1);
    EXPECT_EQ(input().pressCount[0x41], 1);
}

TEST_F(InputUpdate, AButtonIsHeldWhileDownAndAClickInsideOneFrameCountsOnce) {
    inject(InputEvent::Type::MouseDown, 0, 0);
    frame();
    frame();
    EXPECT_EQ(counter(display::kInputMouseLeft), 2);
    inject(InputEvent::Type::MouseUp, 0, 0);
    frame();
    EXPECT_EQ(counter(display::kInputMouseLeft), -1);  // released, not held for ever

    inject(InputEvent::Type::MouseDown, 0, 1);
    // A down and an up inside one frame still register as a one-frame press.
    inject(InputEvent::Type::MouseUp, 0, 1);
    frame();
    EXPECT_EQ(counter(display::kInputMouseRight), 1);
    EXPECT_EQ(input().lastButton, 2);
    frame();
    EXPECT_EQ(counter(display::kInputMouseRight), -1);
    EXPECT_EQ(input().pressCount[display::kInputMouseRight], 1);
}

TEST_F(InputUpdate, TheWheelIsOneFrameOfUpOrDownPerTurn) {
    InputEvent wheel;
    wheel.type = InputEvent::Type::MouseWheel;
    wheel.wheel = -120;
    platform.injectedInput->push(wheel);
    // A wheel value of -120 counts as one turn down, and the up counter stays negative.
    frame();
    EXPECT_EQ(counter(display::kInputWheelDown), 1);
    EXPECT_LT(counter(display::kInputWheelUp), 0);
    frame();
    EXPECT_EQ(counter(display::kInputWheelDown), -1);
}

TEST_F(InputUpdate, OutsideTheMarginNoNewPressStartsButAHeldOneStays) {
    inject(InputEvent::Type::MouseMove, 0, 0, -50, -50);
    // A press that starts while the cursor lies outside the margin leaves the counter negative. A
    // press begun inside keeps counting after the cursor leaves.
    inject(InputEvent::Type::MouseDown, 0, 1, -50, -50);
    frame();
    EXPECT_EQ(engine.display().state().windows[0].cursorOutsideMargin, 1);
    EXPECT_LT(counter(display::kInputMouseRight), 0);  // blocked

    inject(InputEvent::Type::MouseMove, 0, 0, 20, 20);
    inject(InputEvent::Type::MouseDown, 0, 0, 20, 20);
    frame();
    EXPECT_EQ(counter(display::kInputMouseLeft), 1);
    inject(InputEvent::Type::MouseMove, 0, 0, -50, -50);
    frame();
    EXPECT_EQ(counter(display::kInputMouseLeft), 2);  // still held outside
}

TEST_F(InputUpdate, JoysticksAreReadOnlyWhenTheirSwitchIsOnAndFollowHotPlug) {
    InputEvent added;
    added.type = InputEvent::Type::JoystickAdded;
    added.device = 1;
    InputEvent axis;
    axis.type = InputEvent::Type::JoystickAxis;
    axis.device = 1;
    axis.axis = 0;
    axis.value = 30000;
    InputEvent button;
    button.type = InputEvent::Type::JoystickButton;
    button.device = 1;
    button.button = 3;
    button.pressed = true;
    for (const InputEvent& e : {added, axis, button}) platform.injectedInput->push(e);
    frame();
    // The counter slots the test reads for this axis and for joystick button 3.
    const int right = 384 + 36 + 3, button3 = 388 + 36 + 3;
    EXPECT_EQ(counter(right), 0);  // joystick input is off by default
    engine.display().state().input.joystickEnabled = 1;
    frame();
    // Once enabled, the axis at 30000, past the dead zone, and the held button each start at 1
    // from the state the earlier events left.
    EXPECT_EQ(counter(right), 1);
    EXPECT_EQ(counter(button3), 1);
    InputEvent removed = added;
    removed.type = InputEvent::Type::JoystickRemoved;
    platform.injectedInput->push(removed);
    frame();
    // Removing the device releases both inputs in the next frame.
    EXPECT_EQ(counter(right), -1);
    EXPECT_EQ(counter(button3), -1);
}

TEST_F(InputUpdate, TheCursorHidesAfterTheDelayAndAMoveBringsItBack) {
    frame();  // the watch starts
    EXPECT_TRUE(platform.headlessDisplay->cursorVisible());
    // After 2500 ms the cursor is still shown, and one more millisecond hides it, so the delay
    // here is 2500 ms.
    platform.virtualClock->sleepMs(2500);
    frame();
    EXPECT_TRUE(platform.headlessDisplay->cursorVisible());  // not yet: start + delay must be below now
    platform.virtualClock->sleepMs(1);
    frame();
    EXPECT_FALSE(platform.headlessDisplay->cursorVisible());
    inject(InputEvent::Type::MouseMove, 0, 0, 30, 30);
    frame();
    EXPECT_TRUE(platform.headlessDisplay->cursorVisible());

    // With showOnMove cleared the cursor still hides after the delay, but a later move leaves it
    // hidden.
    engine.display().state().cursor.showOnMove = 0;
    frame();  // the watch starts again
    platform.virtualClock->sleepMs(3000);
    frame();
    EXPECT_FALSE(platform.headlessDisplay->cursorVisible());
    inject(InputEvent::Type::MouseMove, 0, 0, 40, 40);
    frame();
    EXPECT_FALSE(platform.headlessDisplay->cursorVisible());  // moves no longer show it
}

}  // namespace
}  // namespace qalen
