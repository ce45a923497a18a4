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
    std::uint8_t showAtFirstFrame = 0;  // window 0: shown on the first frame (from the configuration)
    std::string title;                  // CP932
    bool exists = false;                // the platform window has been created and not destroyed
    std::uint8_t active = 0;            // active and not minimised
    int cursorX = 0, cursorY = 0;       // logical client coordinates
    std::uint8_t cursorOutside = 0;
    std::uint8_t cursorOutsideMargin = 0;
};

// Window 0's displayed size: the view is the canvas as shown, at an offset inside the client area.
struct ViewGeometry {
    int viewWidth = 0, viewHeight = 0;
    int viewOffsetX = 0, viewOffsetY = 0;
    int configuredWidth = 0, configuredHeight = 0;  // the screen size of the configuration
};

inline constexpr int kInputCount = 1024;  // keyboard 0..255, mouse 1..7 overwritten, joysticks from 384

// Input as the window procedure records it between frames; the per-frame input update reads it.
struct InputState {
    std::array<std::uint8_t, kInputCount> keyStates{};  // bit 7 = down
    std::uint64_t lastKey = 0;                          // wParam of the last WM_KEYDOWN
    std::uint8_t lastButton = 0;                        // 1 left, 2 right, 4 middle
    std::uint8_t mouseLeft = 0, mouseRight = 0, mouseMiddle = 0, mouseMoved = 0;  // 0 or 128
    std::int16_t wheelDelta = 0;      // high word of the last WM_MOUSEWHEEL wParam
    std::uint32_t menuCommand = 0;    // low word of the last WM_COMMAND
    std::uint8_t closeRequested = 0;  // the user asked to close while the close mode only raises an event
};

struct DisplayState {
    std::array<WindowRecord, kWindowCount> windows{};
    ViewGeometry view;
    // Main window style from the configuration.
    bool framedWindow = true;      // a caption; otherwise a borderless popup
    bool resizableFrame = false;   // a sizing border
    bool firstFrameShown = false;  // the first frame has run its show-at-first-frame step
    InputState input;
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
