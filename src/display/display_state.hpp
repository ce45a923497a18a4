// State of the four engine windows and of the input the window procedure records.
//
// Only what the frame cycle, the start-up and the window procedure need so far; the window and input
// subsystem adds the rest of its fields here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/pixel_buffer.hpp"

#include "platform/display.hpp"

namespace qalen::display {

inline constexpr int kWindowCount = platform::kMaxWindows;

// What closing a window does.
enum class CloseMode : std::uint8_t {
    RaiseEvent = 0,  // only a script event
    Confirm = 1,     // ask first, then as Stop
    Stop = 2,        // close and stop the engine
    WindowOnly = 3,  // close the window, keep the engine running
};

struct WindowRecord {
    int index = 0;
    int width = 0, height = 0;  // logical client size: the canvas the scripts draw for
    std::uint8_t shown = 0;
    CloseMode closeMode = CloseMode::Confirm;
    std::uint8_t maximizeAllowed = 0, minimizeAllowed = 1;  // window 0 may be maximised
    std::uint8_t showAtFirstFrame = 0;  // window 0: shown on the first frame (from the configuration)
    std::string title;                  // CP932
    bool exists = false;                // the platform window has been created and not destroyed
    std::uint8_t active = 0;            // active and not minimised
    int cursorX = 0, cursorY = 0;       // logical client coordinates
    std::uint8_t cursorOutside = 0;
    std::uint8_t cursorOutsideMargin = 0;
    // The next present shows the whole canvas (the view or the client area changed) and first clears the
    // client area to black (what is outside the view stays black).
    bool presentWholePending = false;
    bool clearPending = false;
};

// Window 0's displayed size: the view is the canvas as shown, at an offset inside the client area.
struct ViewGeometry {
    int viewWidth = 0, viewHeight = 0;
    int viewOffsetX = 0, viewOffsetY = 0;
    int configuredWidth = 0, configuredHeight = 0;  // the screen size of the configuration
    // The full-screen display size, or the client size of the maximised window.
    int screenWidth = 0, screenHeight = 0;
    int viewMode = 0;  // 0 unscaled, 1 fitted by width, 2 fitted by height, 3 stretched
    bool fullScreen = false;
    bool maximized = false;
    // The windowed view and screen sizes, kept while full screen or maximised.
    int savedViewWidth = 0, savedViewHeight = 0, savedScreenWidth = 0, savedScreenHeight = 0;
};

inline constexpr int kInputCount = 1024;  // keyboard 0..255, mouse 1..7 overwritten, joysticks from 384
inline constexpr int kJoystickCount = 16;
inline constexpr int kJoystickFirstInput = 384;  // joystick j: directions 384 + 36j + 0..3, buttons + 4..35
inline constexpr int kJoystickInputs = 36;
inline constexpr int kJoystickButtons = 32;

// Inputs 1..7: the mouse.
inline constexpr int kInputMouseLeft = 1, kInputMouseRight = 2, kInputMouseMiddle = 4;
inline constexpr int kInputWheelUp = 5, kInputWheelDown = 6, kInputMouseMoved = 7;

// One joystick as the platform last reported it: its stick in the 0..0xFFFF range of the original's joystick
// positions (centre 0x7FFF) and its buttons.
struct JoystickState {
    bool connected = false;
    std::uint32_t x = 0x7FFF, y = 0x7FFF;
    std::uint32_t buttons = 0;  // bit b = button b
};

// Input as the window procedure records it between frames, and the per-frame state the input update derives
// from it: for each of the 1024 inputs its state byte (bit 7 down), phase, counter and press count.
struct InputState {
    std::array<std::uint8_t, kInputCount> keyStates{};  // bit 7 = down
    std::array<std::uint8_t, kInputCount> phase{};      // 0 up, 2 down
    // Frames held (1, 2, ...) while down; -1, -2, ... frames since release while up.
    std::array<std::int64_t, kInputCount> counter{};
    std::array<std::int64_t, kInputCount> pressCount{};
    std::uint64_t lastKey = 0;    // wParam of the last WM_KEYDOWN
    std::uint8_t lastButton = 0;  // 1 left, 2 right, 4 middle
    // The mouse values of inputs 1, 2, 4, 5, 6 and 7 for the next update: 0 or 128.
    std::uint8_t mouseLeft = 0, mouseRight = 0, mouseMiddle = 0, wheelUp = 0, wheelDown = 0, mouseMoved = 0;
    // Buttons held now (bit 0 left, 1 right, 2 middle), from the button messages. A button reads held while
    // it is down, and for one update after a press that was released before the update saw it.
    std::uint8_t buttonsHeld = 0;
    std::uint8_t buttonsPressedSinceUpdate = 0;  // the same bits: pressed since the last update
    std::int16_t wheelDelta = 0;                 // high word of the last WM_MOUSEWHEEL wParam
    std::uint32_t menuCommand = 0;               // low word of the last WM_COMMAND
    std::uint8_t closeRequested = 0;  // the user asked to close while the close mode only raises an event
    std::uint8_t maximizeRequested = 0, minimizeRequested = 0, captionDoubleClick = 0;  // window index + 1
    // Input switches.
    std::uint8_t keyboardEnabled = 1, joystickEnabled = 0, mouseEnabled = 1;
    std::array<JoystickState, kJoystickCount> joysticks{};
    int joystickCount = 0;
    // The last drop's names (CP932) and the count the scripts see (they may assign it).
    std::vector<std::string> droppedFiles;
    std::int64_t droppedCount = 0;
};

// The cursor's auto-hide: hidden after `delayMs` without the mouse input that brings it back.
struct CursorAutoHide {
    std::uint8_t enabled = 1;
    std::uint32_t delayMs = 2500;
    std::uint8_t shown = 1;
    std::uint8_t request = 0;  // 0 none, 1 show, 2 hide
    bool running = false;
    std::uint64_t startMs = 0;
    // Window 0's kinds of mouse input that show the hidden cursor again.
    std::uint8_t showOnMove = 1, showOnButton = 1, showOnWheel = 1;
};

struct DisplayState {
    std::array<WindowRecord, kWindowCount> windows{};
    ViewGeometry view;
    // Main window style from the configuration.
    bool framedWindow = true;      // a caption; otherwise a borderless popup
    bool resizableFrame = false;   // a sizing border
    bool firstFrameShown = false;  // the first frame has run its show-at-first-frame step
    InputState input;
    CursorAutoHide cursor;
    // The player's presentation settings: the bilinear scaler (else nearest-pixel), the full-screen view
    // (0 unscaled, 1 fit, 2 fill, 3 stretch) and whether full screen may change the display mode.
    std::uint8_t bilinear = 1;
    std::uint8_t fullScreenScaling = 1;
    bool changeDisplayMode = true;
    // Keep running while the main window is inactive (the screen-settings command switches it).
    std::uint8_t runInBackground = 1;
    // Window 0's scale buffer: the view size, for a canvas shown scaled. Empty when the view was too large
    // or memory ran short at start-up; window 0 is then only shown unscaled.
    graphics::PixelBuffer scaleBuffer;

    DisplayState() {
        for (int i = 0; i < kWindowCount; ++i) windows[i].index = i;
    }
};

}  // namespace qalen::display
