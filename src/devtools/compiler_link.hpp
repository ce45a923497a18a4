// The link to the script compiler, run at start-up when the game is not packed.
#pragma once

namespace qalen {
class Engine;
}

namespace qalen::devtools {

// The configuration file that marks a game folder as already compiled.
inline constexpr const char* kCompiledConfigurationName = "qvbin\\qvcfg.qbn";

// 0 = the scripts are ready (the current folder is where they run from); 1 = stop quietly (the reason was
// shown); -1 = stop after a failure of the link itself.
//
// The compiler cannot run on this system, so without a configured compiler command a game folder that already
// holds its compiled files runs from them (the compiler table stays empty, the current folder is the game
// folder). A folder with neither packs nor compiled files shows the library notices, as a missing compiler
// does.
int runCompilerLink(Engine& engine);

}  // namespace qalen::devtools
