// The dispatch loop: runs the current thread instruction by instruction until a handler returns a result
// whose low byte is non-zero, or the engine is stopping.
//
// The instruction index is advanced before the handler runs, so a handler that jumps overwrites it. A thread
// bound to no script, or whose index has run past its script's last instruction, runs nothing and ends its
// run for the pass. While the engine is paused (inactive main window, not running in the background) each
// instruction first waits in the host's pause loop; a stop requested there makes the thread yield. A handler
// that runs out of memory is reported as error 100010 with the stop flag and ends the thread's run.
#pragma once

#include <cstdint>

namespace qalen {

class ObjectNode;
class ScriptMachine;
class ScriptThread;

// Makes the thread current and runs it. Leaves its last result in `thread.lastResult`.
void runThreadInstructions(ScriptMachine& m, ObjectNode& node, ScriptThread& thread);

// Development mode: every 1024th instruction the cursor is sampled; after it has been seen in all four
// screen corners the developer is asked whether to end the program.
void sampleEscapeCorners(ScriptMachine& m);

}  // namespace qalen
