// The game-folder side of the library: writing an assembly, reading a set back for the disassembler.
#include "qvasm/folder_io.hpp"
#include "qvasm/qvasm.hpp"

namespace qalen::qvasm {

std::string writeGameFolder(const Assembly& assembly, const std::string& folder) {
    return writeFolderFiles(assembly.files, assembly.symbols, folder);
}

Assembly assembleToFolder(std::string_view source, const std::string& folder,
                          const AssemblyOptions& options) {
    Assembly a = assembleToMemory(source, options);
    if (!a.ok) return a;
    if (std::string err = writeGameFolder(a, folder); !err.empty()) {
        a.ok = false;
        a.diagnostics.push_back({folder, 0, err, false});
    }
    return a;
}

}  // namespace qalen::qvasm
