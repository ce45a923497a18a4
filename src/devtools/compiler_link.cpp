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
    engine.process.quietStopReason =
        "no game found in " + engine.process.gameFolder.native() +
        ": looked for qvbin/qvcfg.qbn in the folder and in its packs (*.qpf, in the folder or its pac "
        "folder), and found it in neither";
    engine.showLibraryNotices();
    return 1;
}

}  // namespace qalen::devtools
