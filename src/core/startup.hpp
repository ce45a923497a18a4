// The engine's start-up sequence, in its fixed order.
#pragma once

namespace qalen {

class Engine;

// Results of initEngine.
inline constexpr int kStartRun = 0;
inline constexpr int kStartStopQuietly = -1;
inline constexpr int kStartStopByClosing = 1;

// Initialises every subsystem in order. 0 = run; -1 = stop (the reason was already shown or reported); 1 =
// stop by closing the main window (WM_CLOSE has been posted).
int initEngine(Engine& engine);

}  // namespace qalen
