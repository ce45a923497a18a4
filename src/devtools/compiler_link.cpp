#include "devtools/compiler_link.hpp"

namespace qalen::devtools {

CompilerLinkResult runCompilerLink(const HostPath& compilerCommand, HostPathMapper& paths,
                                   const std::string& exeFolder) {
    // The shared-memory protocol with a configured compiler comes with the development support; until then a
    // configured compiler cannot be started.
    if (!compilerCommand.empty()) return CompilerLinkResult::CompilerNotStarted;
    if (!paths.resolveDataName(kCompiledConfigurationName)) return CompilerLinkResult::NothingToRun;
    paths.setCurrentFolder(exeFolder);
    return CompilerLinkResult::Ready;
}

}  // namespace qalen::devtools
