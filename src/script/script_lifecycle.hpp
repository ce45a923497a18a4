// Start-up and per-frame steps of the script machine, as the engine's start-up order and frame cycle call
// them.
//
// The script machine is not built yet: these do nothing, so a run has no script threads and its frames only
// pace, compose and present.
#pragma once

namespace qalen {
class Engine;
}

namespace qalen::script {

// One-time tables: seeds the script random generators from the clock and the date, installs the expression
// operations and switches every command on.
void initScriptTables(Engine& engine);
// Loads the compiled script files and prepares the "SYSTEM" thread. False on failure (already reported).
bool loadCompiledScripts(Engine& engine);
// Sets the four script timer bases to the current time.
void resetScriptTimers(Engine& engine);
// One pass over the script-thread tree. Non-zero asks the engine to end.
int runThreadPass(Engine& engine);

}  // namespace qalen::script
