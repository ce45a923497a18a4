// The life of one engine run: single-instance rules, the folders, the appended-data check, start-up, the main
// loop and shutdown.
#pragma once

namespace qalen {

class Engine;

// Runs the game until it ends. Returns the exit code of the final WM_QUIT, or 0 when start-up stopped early
// or a limit ended the run.
int runEngine(Engine& engine);

}  // namespace qalen
