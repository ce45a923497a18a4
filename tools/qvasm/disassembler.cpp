#include "qvasm/folder_io.hpp"
#include "qvasm/qvasm.hpp"

namespace qalen::qvasm {

Disassembly disassemble(const FileMap&, const DisassemblyOptions&) {
    return {};
}

Disassembly disassembleFolder(const std::string& folder, const DisassemblyOptions& options) {
    FileMap files;
    DisassemblyOptions opts = options;
    Disassembly d;
    if (std::string err = readFolderFiles(folder, files, opts.symbols); !err.empty()) {
        d.problems.push_back(err);
        return d;
    }
    return disassemble(files, opts);
}

}  // namespace qalen::qvasm
