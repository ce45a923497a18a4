// One frame of the engine: input, the script-thread passes, composition, pacing and presentation.
#pragma once

namespace qalen {

class Engine;

// Runs one frame. 0 = go on; non-zero = the engine must close.
int runFrame(Engine& engine);

// Asks the engine to end and posts WM_CLOSE to the main window.
void requestClose(Engine& engine);

}  // namespace qalen
