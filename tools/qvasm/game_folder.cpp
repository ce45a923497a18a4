// The game-folder side of the library: writing an assembly, reading a set back for the disassembler.
#include "platform/posix/posix_file_system.hpp"
#include "qvasm/folder_io.hpp"
#include "qvasm/qvasm.hpp"

namespace qalen::qvasm {

// Writes the assembly's files and symbol text through the given file system; the result is empty
// on success.
std::string writeGameFolder(const Assembly& assembly, const std::string& folder, platform::FileSystem& fs) {
    return writeFolderFiles(fs, assembly.files, assembly.symbols, folder);
}

std::string writeGameFolder(const Assembly& assembly, const std::string& folder) {
    // The same write, done on the host's POSIX file system.
    platform::PosixFileSystem fs;
    return writeGameFolder(assembly, folder, fs);
}

Assembly assembleToFolder(std::string_view source, const std::string& folder,
                          const AssemblyOptions& options) {
    Assembly a = assembleToMemory(source, options);
    // A failed assembly is returned as it is, and the folder is not touched.
    if (!a.ok) return a;
    if (std::string err = writeGameFolder(a, folder); !err.empty()) {
        a.ok = false;
        // A write failure marks the assembly as failed and adds one diagnostic for the folder
        // carrying the error text; the files in memory stay in the result.
        a.diagnostics.push_back({folder, 0, err, false});
    }
    return a;
}

Disassembly disassembleFolder(const std::string& folder, const DisassemblyOptions& options,
                              platform::FileSystem& fs) {
    FileMap files;
    // Symbols read from qvasm.sym replace those in the copied options; when that file is absent,
    // the caller's symbols stay.
    DisassemblyOptions withSymbols = options;
    if (std::string err = readFolderFiles(fs, folder, files, withSymbols.symbols); !err.empty()) {
        Disassembly d;
        // A read failure gives an empty disassembly whose only problem is that error.
        d.problems.push_back(err);
        return d;
    }
    return disassemble(files, withSymbols);
}

Disassembly disassembleFolder(const std::string& folder, const DisassemblyOptions& options) {
    platform::PosixFileSystem fs;
    return disassembleFolder(folder, options, fs);
}

}  // namespace qalen::qvasm
