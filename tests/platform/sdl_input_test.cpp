// SDL events pushed into SDL's queue come out of the desktop input as the engine's abstract events.
#include "platform/sdl/sdl_input.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl_fixture.hpp"

namespace qalen::platform {
namespace {

using Type = InputEvent::Type;

// Two windows, slots 0 and 1, so events can be checked for naming the right window, and an input
// built on the display so it can map SDL window IDs back to slots.
class SdlInputTest : public test::SdlFixture {
  protected:
    void SetUp() override {
        SdlFixture::SetUp();
        // GTEST_SKIP in the base SetUp only leaves that function, so this one must stop too rather
        // than create windows without SDL.
        if (IsSkipped()) return;
        // ASSERT in SetUp stops the test, since a missing window would make every window ID below
        // wrong.
        ASSERT_TRUE(display->createWindow(0, "main", 64, 48, WindowStyle{}));
        ASSERT_TRUE(display->createWindow(1, "sub", 32, 32, WindowStyle{}));
        drain();
    }
    void releaseSdlObjects() override {
        // The input was built from *display, so it is reset first and never outlives the display
        // it refers to.
        input.reset();
        display.reset();
    }

    // Whatever the driver queued on its own (window shown, exposed) is not part of a test.
    void drain() {
        InputEvent ignored;
        // Polls until the input reports an empty queue.
        while (input->poll(ignored)) {
        }
    }
    std::vector<InputEvent> pollAll() {
        std::vector<InputEvent> events;
        InputEvent e;
        while (input->poll(e)) events.push_back(e);
        return events;
    }
    // The SDL ID of a slot's window, so pushed events look as if that window sent them.
    std::uint32_t windowId(int index) { return SDL_GetWindowID(display->window(index)); }

    // Builds a key event addressed to a slot's window; a failed push fails the test at once, as
    // the event would otherwise silently vanish.
    void pushKey(bool down, SDL_Scancode scancode, SDL_Keycode keycode, int window = 0, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId(window);
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = keycode;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // data1 and data2 carry the position for a move and the size for a size change.
    void pushWindowEvent(int index, SDL_WindowEventID what, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId(index);
        e.window.event = what;
        e.window.data1 = data1;
        e.window.data2 = data2;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    std::unique_ptr<SdlDisplay> display = std::make_unique<SdlDisplay>();
    std::unique_ptr<SdlInput> input = std::make_unique<SdlInput>(*display);
};

TEST_F(SdlInputTest, KeysComeAsVirtualKeysAndTheKeyStateFollowsThem) {
    pushKey(true, SDL_SCANCODE_A, SDLK_a);
    // The same key again, marked as an auto-repeat.
    pushKey(true, SDL_SCANCODE_A, SDLK_a, 0, true);
    // Released on window 1: the key state is one for the whole input, so A is up afterwards even
    // though it went down on window 0.
    pushKey(false, SDL_SCANCODE_A, SDLK_a, 1);
    pushKey(true, SDL_SCANCODE_F5, SDLK_F5);
    std::vector<InputEvent> events = pollAll();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, Type::KeyDown);
    EXPECT_EQ(events[0].key, 'A');
    EXPECT_EQ(events[0].window, 0);
    EXPECT_FALSE(events[0].repeat);
    EXPECT_TRUE(events[1].repeat);
    EXPECT_EQ(events[2].type, Type::KeyUp);
    EXPECT_EQ(events[2].window, 1);
    // F5 comes through as 0x74, the code its position maps to.
    EXPECT_EQ(events[3].key, 0x74);
    EXPECT_FALSE(input->keyDown('A'));
    EXPECT_TRUE(input->keyDown(0x74));
    // Codes outside 0-255 are never down.
    EXPECT_FALSE(input->keyDown(-1));
    EXPECT_FALSE(input->keyDown(256));
}

TEST_F(SdlInputTest, EitherSideOfAModifierHoldsTheGenericKey) {
    pushKey(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    pushKey(true, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT);
    std::vector<InputEvent> events = pollAll();
    ASSERT_EQ(events.size(), 2u);
    // Key messages carry VK_SHIFT, as Windows sends them; the state knows each side.
    EXPECT_EQ(events[0].key, 0x10);
    EXPECT_EQ(events[1].key, 0x10);
    // 0xA0 and 0xA1 are the left and right Shift codes, both held at once.
    EXPECT_TRUE(input->keyDown(0xA0));
    EXPECT_TRUE(input->keyDown(0xA1));

    pushKey(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    pollAll();
    EXPECT_FALSE(input->keyDown(0xA0));
    // The generic code stays down while either side is still held, and goes up only with the last
    // one.
    EXPECT_TRUE(input->keyDown(0x10)) << "the right Shift still holds it";
    pushKey(false, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT);
    pollAll();
    EXPECT_FALSE(input->keyDown(0x10));

    pushKey(true, SDL_SCANCODE_RCTRL, SDLK_RCTRL);
    pushKey(true, SDL_SCANCODE_LALT, SDLK_LALT);
    events = pollAll();
    ASSERT_EQ(events.size(), 2u);
    // Right Ctrl and left Alt also arrive as their generic codes, 0x11 and 0x12, whichever side
    // was pressed.
    EXPECT_EQ(events[0].key, 0x11);
    EXPECT_EQ(events[1].key, 0x12);
    EXPECT_TRUE(input->keyDown(0x11));
    EXPECT_TRUE(input->keyDown(0x12));
}

TEST_F(SdlInputTest, LosingFocusReleasesEveryKey) {
    pushKey(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
    pushKey(true, SDL_SCANCODE_Z, SDLK_z);
    pushWindowEvent(0, SDL_WINDOWEVENT_FOCUS_LOST);
    std::vector<InputEvent> events = pollAll();
    // Two key downs and the Deactivate; no key-up events are made for the released keys.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].type, Type::Deactivate);
    // The generic Ctrl code, the left Ctrl code and the letter are all released.
    for (int vk : {0x11, 0xA2, int{'Z'}}) EXPECT_FALSE(input->keyDown(vk)) << vk;
}

TEST_F(SdlInputTest, KeysWithoutAVirtualKeyAreDropped) {
    // No virtual key means no event at all, while the Return after it still arrives.
    pushKey(true, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN);
    pushKey(true, SDL_SCANCODE_RETURN, SDLK_RETURN);
    std::vector<InputEvent> events = pollAll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, 0x0D);
}

TEST_F(SdlInputTest, WindowEventsNameTheirWindow) {
    struct Case {
        SDL_WindowEventID sdl;
        Type type;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_CLOSE, Type::Close},           {SDL_WINDOWEVENT_FOCUS_GAINED, Type::Activate},
        {SDL_WINDOWEVENT_FOCUS_LOST, Type::Deactivate}, {SDL_WINDOWEVENT_MINIMIZED, Type::Minimize},
        {SDL_WINDOWEVENT_RESTORED, Type::Restore},      {SDL_WINDOWEVENT_LEAVE, Type::MouseLeave},
    };
    for (const Case& c : cases) {
        // Window 1 is used so a message wrongly tagged with slot 0 would be caught.
        pushWindowEvent(1, c.sdl);
        std::vector<InputEvent> events = pollAll();
        ASSERT_EQ(events.size(), 1u) << int{c.sdl};
        EXPECT_EQ(events[0].type, c.type) << int{c.sdl};
        EXPECT_EQ(events[0].window, 1) << int{c.sdl};
    }

    // A move carries the new position and a size change the new size in x and y.
    pushWindowEvent(0, SDL_WINDOWEVENT_MOVED, 15, 25);
    pushWindowEvent(0, SDL_WINDOWEVENT_SIZE_CHANGED, 30, 20);
    pushWindowEvent(0, SDL_WINDOWEVENT_EXPOSED);  // a repaint, nothing for the engine
    std::vector<InputEvent> events = pollAll();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, Type::Move);
    EXPECT_EQ(events[0].x, 15);
    EXPECT_EQ(events[0].y, 25);
    EXPECT_EQ(events[1].type, Type::Resize);
    EXPECT_EQ(events[1].x, 30);
    EXPECT_EQ(events[1].y, 20);
    // Handling the size change also resized the display's kept copy, not just reported it.
    EXPECT_EQ(display->lastFrame(0).width, 30) << "the kept picture follows the new size";
    EXPECT_EQ(display->lastFrame(0).height, 20);

    // A window that is not one of the engine's.
    SDL_Event foreign{};
    foreign.type = SDL_WINDOWEVENT;
    // An ID that maps to none of the engine's windows, so the close is dropped.
    foreign.window.windowID = 0xFFFF;
    foreign.window.event = SDL_WINDOWEVENT_CLOSE;
    push(foreign);
    EXPECT_TRUE(pollAll().empty());
}

TEST_F(SdlInputTest, MouseButtonsMovesAndTheWheel) {
    struct Case {
        std::uint8_t sdl;
        int engine;
    };
    // Left, right, middle, X1 and X2 become buttons 0 to 4.
    for (Case c : {Case{SDL_BUTTON_LEFT, 0}, Case{SDL_BUTTON_RIGHT, 1}, Case{SDL_BUTTON_MIDDLE, 2},
                   Case{SDL_BUTTON_X1, 3}, Case{SDL_BUTTON_X2, 4}}) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = windowId(1);
        e.button.button = c.sdl;
        e.button.x = 7;
        e.button.y = 9;
        push(e);
        // The same event retyped as a release, so each button gives a down and an up.
        e.type = SDL_MOUSEBUTTONUP;
        push(e);
        std::vector<InputEvent> events = pollAll();
        ASSERT_EQ(events.size(), 2u) << int{c.sdl};
        EXPECT_EQ(events[0].type, Type::MouseDown);
        EXPECT_EQ(events[1].type, Type::MouseUp);
        EXPECT_EQ(events[0].button, c.engine);
        EXPECT_EQ(events[0].window, 1);
        EXPECT_EQ(events[0].x, 7);
        EXPECT_EQ(events[0].y, 9);
    }

    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = windowId(0);
    move.motion.x = 33;
    move.motion.y = 44;
    push(move);
    move.motion.windowID = 0xFFFF;  // outside the engine's windows: dropped
    push(move);
    std::vector<InputEvent> events = pollAll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Type::MouseMove);
    EXPECT_EQ(events[0].x, 33);
    EXPECT_EQ(events[0].y, 44);

    struct Wheel {
        int y;
        std::uint32_t direction;
        int expected;  // 0: no event
    };
    // One notch counts as 120: y = -2 gives -240, a flipped direction negates the sign, and y = 0
    // gives no event even though x is not 0.
    for (Wheel w : {Wheel{1, SDL_MOUSEWHEEL_NORMAL, 120}, Wheel{-2, SDL_MOUSEWHEEL_NORMAL, -240},
                    Wheel{1, SDL_MOUSEWHEEL_FLIPPED, -120}, Wheel{0, SDL_MOUSEWHEEL_NORMAL, 0}}) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = windowId(0);
        e.wheel.x = 3;  // sideways scrolling never counts
        e.wheel.y = w.y;
        e.wheel.direction = w.direction;
        push(e);
        events = pollAll();
        if (w.expected == 0) {
            EXPECT_TRUE(events.empty()) << w.y;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << w.y;
        EXPECT_EQ(events[0].type, Type::MouseWheel);
        EXPECT_EQ(events[0].wheel, w.expected) << w.y << " " << w.direction;
    }
}

TEST_F(SdlInputTest, TextQuitAndDroppedFiles) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = windowId(0);
    // Text arrives as the UTF-8 bytes SDL gives, passed through unchanged.
    std::strcpy(text.text.text, "あa");
    push(text);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);

    // A drop is one event with every file, sent once the drop is complete; an empty drop is none.
    SDL_Event drop{};
    // Every drop event is addressed to window 1; the first begin and complete pair carries no file
    // and must give no event.
    drop.drop.windowID = windowId(1);
    drop.type = SDL_DROPBEGIN;
    push(drop);
    drop.type = SDL_DROPCOMPLETE;
    push(drop);
    drop.type = SDL_DROPBEGIN;
    push(drop);
    for (const char* file : {"/tmp/a b.png", "/tmp/ファイル.txt"}) {
        drop.type = SDL_DROPFILE;
        drop.drop.file = SDL_strdup(file);  // the input frees it, as it does SDL's own
        push(drop);
    }
    // The complete event carries no file of its own.
    drop.drop.file = nullptr;
    drop.type = SDL_DROPCOMPLETE;
    push(drop);

    std::vector<InputEvent> events = pollAll();
    // Text, Quit and the one drop with files; the empty drop produced nothing.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, Type::Text);
    EXPECT_EQ(events[0].text, "あa");
    EXPECT_EQ(events[1].type, Type::Quit);
    EXPECT_EQ(events[2].type, Type::DropFiles);
    EXPECT_EQ(events[2].window, 1);
    EXPECT_EQ(events[2].files, (std::vector<std::string>{"/tmp/a b.png", "/tmp/ファイル.txt"}));
}

// A virtual joystick stands in for a real one: it is added in a slot, and its axes, buttons and hats arrive
// (it is a game controller, so its stick and buttons come through the controller API, its hat as it is when
// the controller's mapping has no cross).
TEST_F(SdlInputTest, JoysticksGetSlotsAndHatsBecomeAxes) {
    // A game-controller-type virtual joystick with two axes, two buttons and one hat; a negative
    // index means SDL could not attach it.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 2, 1);
    if (device < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
    std::vector<InputEvent> events = pollAll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Type::JoystickAdded);
    // The first joystick gets slot 0 and the count follows.
    EXPECT_EQ(events[0].device, 0);
    EXPECT_EQ(input->joystickCount(), 1);

    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualAxis(joystick, 1, -20000);
    SDL_JoystickSetVirtualButton(joystick, 1, SDL_PRESSED);
    // Left and down at once on the hat.
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_LEFTDOWN);
    events = pollAll();
    auto find = [&](Type type, int axisOrButton) -> const InputEvent* {
        // Returns the last matching event, so a later report of the set value wins over an earlier
        // resting one.
        const InputEvent* last = nullptr;  // the device's first report may restate the resting values
        for (const InputEvent& e : events)
            if (e.type == type && (type == Type::JoystickAxis ? e.axis : e.button) == axisOrButton) last = &e;
        return last;
    };
    const InputEvent* axis = find(Type::JoystickAxis, 1);
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->value, -20000);
    const InputEvent* button = find(Type::JoystickButton, 1);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->pressed);
    const InputEvent* hatX = find(Type::JoystickAxis, kHatAxisBase);
    const InputEvent* hatY = find(Type::JoystickAxis, kHatAxisBase + 1);
    ASSERT_NE(hatX, nullptr);
    ASSERT_NE(hatY, nullptr);
    // Hat left becomes the lowest axis value on the first hat axis, hat down the highest on the
    // next one.
    EXPECT_EQ(hatX->value, -32768);
    EXPECT_EQ(hatY->value, 32767);
    // Pointer difference of 1: the two hat axis events sit next to each other in the collected
    // list.
    EXPECT_EQ(hatY - hatX, 1) << "up/down comes right behind left/right, in the same poll";

    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    events = pollAll();
    ASSERT_FALSE(events.empty());
    // The removal is the last event and frees slot 0, so the count drops back to 0.
    EXPECT_EQ(events.back().type, Type::JoystickRemoved);
    EXPECT_EQ(events.back().device, 0);
    EXPECT_EQ(input->joystickCount(), 0);
}

}  // namespace
}  // namespace qalen::platform
