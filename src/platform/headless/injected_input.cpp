/*
 * Keeps a queue of scheduled events and the key, mouse-button, mouse-position and joystick state
 * they imply. The push methods only append. poll hands out the first queued event whose frame and
 * time conditions are met, removes it and only then applies it to the state, so keyDown and the
 * other queries reflect delivered events, never queued ones. Held events move forward when
 * frameStarted is called or the shared clock advances.
 */
#include "platform/headless/injected_input.hpp"

namespace qalen::platform {

void InjectedInput::push(const InputEvent& event) {
    queue_.push_back({event, std::nullopt, std::nullopt});
}

void InjectedInput::pushAtFrame(std::uint64_t frameCount, const InputEvent& event) {
    queue_.push_back({event, frameCount, std::nullopt});
}

void InjectedInput::pushAtTime(std::uint64_t clockMs, const InputEvent& event) {
    queue_.push_back({event, std::nullopt, clockMs});
}

bool InjectedInput::poll(InputEvent& event) {
    std::uint64_t now = clock_.nowMs();
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        // An event that is not yet due is skipped rather than waited on, so a later plain push can
        // overtake it. After pushAtFrame(3, A) and push(B), a poll in frame 1 returns B, and A
        // comes once frameStarted(3) has run.
        if ((it->frame && *it->frame > frame_) || (it->clockMs && *it->clockMs > now)) continue;
        event = std::move(it->event);
        queue_.erase(it);
        apply(event);
        return true;
    }
    return false;
}

void InjectedInput::apply(const InputEvent& event) {
    bool inWindow = event.window >= 0 && event.window < kMaxWindows;
    switch (event.type) {
        case InputEvent::Type::KeyDown:
        case InputEvent::Type::KeyUp:
            if (event.key >= 0 && event.key < 256) keys_[event.key] = event.type == InputEvent::Type::KeyDown;
            break;
        case InputEvent::Type::MouseMove:
        case InputEvent::Type::MouseDown:
        case InputEvent::Type::MouseUp:
            if (inWindow) mouse_[event.window] = {event.x, event.y};
            if (event.type != InputEvent::Type::MouseMove && event.button >= 0 && event.button < 32) {
                std::uint32_t bit = 1u << event.button;
                if (event.type == InputEvent::Type::MouseDown)
                    mouseButtons_ |= bit;
                else
                    mouseButtons_ &= ~bit;
            }
            break;
        case InputEvent::Type::Deactivate:
            // A window that loses the focus no longer sees the keys held.
            keys_.fill(false);
            break;
        case InputEvent::Type::JoystickAdded:
            joysticks_.insert(event.device);
            break;
        case InputEvent::Type::JoystickRemoved:
            joysticks_.erase(event.device);
            break;
        default:
            break;
    }
}

bool InjectedInput::keyDown(int virtualKey) const {
    return virtualKey >= 0 && virtualKey < 256 && keys_[virtualKey];
}

void InjectedInput::mousePosition(int window, int& x, int& y) const {
    if (window < 0 || window >= kMaxWindows) {
        x = y = 0;
        return;
    }
    x = mouse_[window][0];
    y = mouse_[window][1];
}

}  // namespace qalen::platform
