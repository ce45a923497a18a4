// The per-frame input update: the mouse values the window procedure recorded, the watched keys and the
// joysticks pass the counter state machine once per frame; then the cursor's auto-hide watch runs on the
// engine clock.
#include "display/display_service.hpp"
#include "display/key_counters.hpp"

namespace qalen::display {

namespace {

constexpr std::uint8_t kDown = 0x80;

bool held(const InputState& in, int index) {
    return in.counter[static_cast<std::size_t>(index)] > 0;
}

}  // namespace

const WindowRecord& DisplayService::mouseTarget() const {
    // The window with the focus, else the main window.
    for (const WindowRecord& w : state_.windows)
        if (w.exists && w.active) return w;
    return state_.windows[0];
}

void DisplayService::updateMouse() {
    InputState& in = state_.input;
    if (in.wheelDelta != 0) {
        in.wheelUp = in.wheelDelta > 0 ? 128 : 0;
        in.wheelDown = in.wheelDelta > 0 ? 0 : 128;
    }
    std::uint8_t* values[] = {&in.mouseLeft, &in.mouseRight, &in.mouseMiddle,
                              &in.wheelUp,   &in.wheelDown,  &in.mouseMoved};
    constexpr int kInputs[] = {kInputMouseLeft, kInputMouseRight, kInputMouseMiddle,
                               kInputWheelUp,   kInputWheelDown,  kInputMouseMoved};
    // Outside the margin around the picture no new mouse press starts; what is held stays held.
    const bool outside = mouseTarget().cursorOutsideMargin != 0;
    for (int k = 0; k < 6; ++k) {
        if (outside && !held(in, kInputs[k])) *values[k] = 0;
        in.keyStates[static_cast<std::size_t>(kInputs[k])] = *values[k];
    }
    in.keyStates[3] = 0;  // not a mouse input, but one of the seven that pass
    for (int index = 1; index <= 7; ++index) advanceInput(in, index);
    // A button reads held while it is down: one that was pressed and released since the last update was
    // seen once above, and is up from now on.
    in.mouseLeft = (in.buttonsHeld & 1) != 0 ? 128 : 0;
    in.mouseRight = (in.buttonsHeld & 2) != 0 ? 128 : 0;
    in.mouseMiddle = (in.buttonsHeld & 4) != 0 ? 128 : 0;
    in.buttonsPressedSinceUpdate = 0;
    // The wheel turns in notches: a notch is one frame of wheel up or down.
    in.wheelUp = in.wheelDown = 0;
    in.wheelDelta = 0;
    in.mouseMoved = 0;
}

void DisplayService::updateKeyboard() {
    InputState& in = state_.input;
    bool any = false;
    for (int vk = 0; vk < 256; ++vk) {
        if (!isWatchedKey(vk)) continue;
        advanceInput(in, vk);
        any = any || (in.keyStates[static_cast<std::size_t>(vk)] & kDown) != 0;
    }
    in.keyStates[0] = any ? kDown : 0;
    advanceInput(in, 0);
}

void DisplayService::updateJoysticks() {
    InputState& in = state_.input;
    for (int j = 0; j < kJoystickCount; ++j) {
        const JoystickState& js = in.joysticks[static_cast<std::size_t>(j)];
        const int first = kJoystickFirstInput + kJoystickInputs * j;
        auto set = [&](int offset, bool down) {
            in.keyStates[static_cast<std::size_t>(first + offset)] = js.connected && down ? kDown : 0;
        };
        set(0, js.y < 0x7FFF);
        set(1, js.y > 0x7FFF);
        set(2, js.x < 0x7FFF);
        set(3, js.x > 0x7FFF);
        for (int b = 0; b < kJoystickButtons; ++b) set(4 + b, ((js.buttons >> b) & 1) != 0);
        for (int k = 0; k < kJoystickInputs; ++k) advanceInput(in, first + k);
    }
}

void DisplayService::showCursorNow() {
    CursorAutoHide& c = state_.cursor;
    if (c.shown) return;
    c.running = false;
    c.request = 1;
    c.shown = 1;
}

void DisplayService::updateCursorAutoHide(std::uint64_t nowMs) {
    CursorAutoHide& c = state_.cursor;
    const InputState& in = state_.input;
    if (c.enabled && !c.running) {
        c.running = true;
        c.startMs = nowMs;
    }
    if (c.running && c.startMs + c.delayMs < nowMs && c.shown) {
        c.request = 2;
        c.shown = 0;
    }
    const bool bringsBack = state_.windows[0].cursorOutsideMargin != 0 || captionMenuWindowShown_ ||
                            (c.showOnMove && held(in, kInputMouseMoved)) ||
                            (c.showOnButton && (held(in, kInputMouseLeft) || held(in, kInputMouseRight) ||
                                                held(in, kInputMouseMiddle))) ||
                            (c.showOnWheel && (held(in, kInputWheelUp) || held(in, kInputWheelDown)));
    if (c.enabled && bringsBack) {
        c.running = false;  // restarts next frame
        showCursorNow();
    }
}

void DisplayService::updateInput(std::uint64_t nowMs) {
    InputState& in = state_.input;
    if (in.mouseEnabled) {
        updateMouse();
    } else {
        // Presses made while the mouse is off are not kept for later.
        in.mouseLeft = (in.buttonsHeld & 1) != 0 ? 128 : 0;
        in.mouseRight = (in.buttonsHeld & 2) != 0 ? 128 : 0;
        in.mouseMiddle = (in.buttonsHeld & 4) != 0 ? 128 : 0;
        in.buttonsPressedSinceUpdate = 0;
        in.wheelDelta = 0;
        in.mouseMoved = 0;
    }
    if (in.keyboardEnabled) updateKeyboard();
    // Every slot passes while joysticks are on, connected or not, so a stick pulled out while held is
    // released instead of reading held until one is plugged in again.
    if (in.joystickEnabled) updateJoysticks();
    updateCursorAutoHide(nowMs);

    CursorAutoHide& c = state_.cursor;
    if (c.request == 1) screen_.setCursorVisible(true);
    if (c.request == 2) screen_.setCursorVisible(false);
    c.request = 0;
    for (WindowRecord& w : state_.windows)
        if (w.exists && screen_.state(w.index).minimized) w.active = 0;
}

}  // namespace qalen::display
