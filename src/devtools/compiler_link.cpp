#include "devtools/compiler_link.hpp"

#include "core/engine.hpp"
#include "core/startup_texts.hpp"

namespace qalen::devtools {

int runCompilerLink(Engine& engine) {
    // The shared-memory protocol with a configured compiler comes with the development support; until then a
    // configured compiler cannot be started.
    if (!engine.options.compiler.empty()) {
        engine.showMessage("", builtInText(startup_text::kCompilerNotStarted));
        return 1;
    }
    if (engine.paths.resolveDataName(kCompiledConfigurationName)) {
        engine.paths.setCurrentFolder(engine.globals.exeFolder);
        return 0;
    }
    engine.showLibraryNotices();
    return 1;
}

}  // namespace qalen::devtools
