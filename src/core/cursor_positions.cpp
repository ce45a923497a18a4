/*
 * Copies the keyboard and per-window mouse state into the display state before each frame. Window
 * 0's position is mapped from view pixels to the window's logical size, and its letterbox offsets
 * become a margin.
 */
#include "core/cursor_positions.hpp"

#include <algorithm>
#include <cstdint>

#include "core/engine.hpp"
#include "display/display_service.hpp"

namespace qalen {

namespace {

constexpr int kKeyboardKeys = 256;

// x * logical / view, truncated toward zero, when the view size is known.
int toLogical(int value, int logical, int view) {
    if (view == 0) return value;
    // The product is taken in 64 bits so it cannot overflow, and the division truncates toward
    // zero. For example, 300 * 640 / 1280 = 150, and -1 * 640 / 1280 = 0, so a point one view
    // pixel left of the view reads as inside.
    return static_cast<int>(static_cast<std::int64_t>(value) * logical / view);
}

}  // namespace

void updateCursorPositions(Engine& engine) {
    display::DisplayState& d = engine.display().state();
    platform::Input& input = *engine.platform.input;

    const bool anyActive = std::any_of(d.windows.begin(), d.windows.end(),
                                       [](const display::WindowRecord& w) { return w.active != 0; });
    if (!anyActive) {
        // No engine window has the keyboard: every key, mouse and joystick state reads as up.
        d.input.keyStates.fill(0);
        return;
    }
    // The key-down bit is 0x80, and every other bit stays clear.
    for (int vk = 0; vk < kKeyboardKeys; ++vk) d.input.keyStates[vk] = input.keyDown(vk) ? 0x80 : 0;

    for (display::WindowRecord& w : d.windows) {
        if (!w.exists) {
            w.cursorX = w.cursorY = 0;
            w.cursorOutside = w.cursorOutsideMargin = 1;
            continue;
        }
        int x = 0, y = 0;
        input.mousePosition(w.index, x, y);
        int marginX = 0, marginY = 0;
        // Only window 0 is scaled by the view geometry. Other windows keep their raw position and
        // a zero margin.
        if (w.index == 0) {
            const display::ViewGeometry& v = d.view;
            x = toLogical(x - v.viewOffsetX, w.width, v.viewWidth);
            y = toLogical(y - v.viewOffsetY, w.height, v.viewHeight);
            marginX = toLogical(v.viewOffsetX, w.width, v.viewWidth);
            marginY = toLogical(v.viewOffsetY, w.height, v.viewHeight);
        }
        w.cursorX = x;
        w.cursorY = y;
        const bool outside = x < 0 || x > w.width - 1 || y < 0 || y > w.height - 1;
        const bool outsideMargin =
            x < -marginX || x > w.width - 1 + marginX || y < -marginY || y > w.height - 1 + marginY;
        w.cursorOutside = outside ? 1 : 0;
        // The margin flag is set only when the cursor is also outside, so it marks a cursor beyond
        // the window's area and its letterbox margin as well.
        w.cursorOutsideMargin = outside && outsideMargin ? 1 : 0;
    }
}

}  // namespace qalen
