// The one message pump, shared by the main loop, the script machine's waits and the engine's modal dialogs.
#pragma once

namespace qalen {

class Engine;

// Turns waiting platform input into messages, then takes and handles messages until the queue is empty.
// WM_QUIT clears the run flag and stops the pump; returns the run flag (false once the loop must end).
bool pumpMessages(Engine& engine);

}  // namespace qalen
