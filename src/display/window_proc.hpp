// The window procedure: platform input events become the engine's window messages, and each message taken
// from the queue is handled as the original's window procedure handled it.
//
// Handled so far: activation, closing (with the close modes), destruction of the main window (which ends the
// message loop), keys, mouse buttons, movement and the wheel, and menu commands. The display subsystem adds
// the rest (sizing, dropped files, the tray, movies).
#pragma once

#include "core/message_queue.hpp"
#include "platform/input.hpp"

namespace qalen {
class Engine;
}

namespace qalen::display {

// Posts the message(s) a platform input event stands for.
void postInputEvent(Engine& engine, const platform::InputEvent& event);
// Handles one message taken from the queue.
void windowProc(Engine& engine, const Message& message);

}  // namespace qalen::display
