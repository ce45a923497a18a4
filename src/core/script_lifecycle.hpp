// Start-up and per-frame steps of the script machine, as the engine's start-up order and frame cycle call
// them.
#pragma once

#include "script/thread_walk.hpp"

namespace qalen {
class Engine;
}

namespace qalen::script {

// One-time tables: makes the engine's script machine, seeds the random generators (the Mersenne Twister from
// the millisecond clock, the C run-time one from the date) and installs the machine's commands and system
// variables. Needs the data-file lookup and the data keys.
void initScriptTables(Engine& engine);
// Loads the compiled script files and starts the "SYSTEM" thread at "SYSTEM_START". False on failure
// (already reported).
bool loadCompiledScripts(Engine& engine);
// Sets the four script timer bases to the current time.
void resetScriptTimers(Engine& engine);
// One pass over the script-thread tree. Non-zero asks the engine to end.
PassOutcome runThreadPass(Engine& engine);

}  // namespace qalen::script
