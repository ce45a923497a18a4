// The link to the script compiler, run at start-up when the game is not packed.
#pragma once

#include <string>

#include "data/host_path.hpp"

namespace qalen::devtools {

// The configuration file that marks a game folder as already compiled.
inline constexpr const char* kCompiledConfigurationName = "qvbin\\qvcfg.qbn";

enum class [[nodiscard]] CompilerLinkResult{
    Ready,               // the scripts are ready; the current folder is where they run from
    CompilerNotStarted,  // a compiler is configured but could not be started: stop after saying so
    NothingToRun,        // neither packs nor compiled files: stop after the library notices
};

// The compiler cannot run on this system, so without a configured compiler command a game folder that already
// holds its compiled files runs from them (the compiler table stays empty, the current folder is the game
// folder). A folder with neither packs nor compiled files shows the library notices, as a missing compiler
// does; the caller shows what the result asks for.
CompilerLinkResult runCompilerLink(const HostPath& compilerCommand, HostPathMapper& paths,
                                   const std::string& exeFolder);

}  // namespace qalen::devtools
