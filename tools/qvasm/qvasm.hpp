// qvasm: assembler and disassembler for compiled script sets (qvbin\*.qbn). The source language is described
// in docs/qvasm.md.
//
// Tests use it in memory:
//
//     Assembly a = assembleToMemory("script \"main.src\"\nSYSTEM_START:\n    goto SYSTEM_START\n");
//     ASSERT_TRUE(a.ok) << a.errorText();
//     const Bytes& script = a.files.at("qvbin\\qvt00000.qbn");
//
// or into a game folder (qvbin plus qvasm.sym) with assembleToFolder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/build_constants.hpp"
#include "platform/file_system.hpp"
#include "qvasm/game_set.hpp"

namespace qalen::qvasm {

struct SourceUnit {
    std::string name;  // shown in messages; also the default source name of a script the unit does not name
    std::string text;  // UTF-8
};

struct Diagnostic {
    std::string unit;
    int line = 0;
    std::string message;
    bool warning = false;
};

struct AssemblyOptions {
    DataKeys keys;
};

struct Assembly {
    bool ok = false;  // no errors (warnings allowed)
    std::vector<Diagnostic> diagnostics;
    GameSet set;
    FileMap files;        // engine-style names ("qvbin\qvc.qbn") to bytes
    std::string symbols;  // qvasm.sym (JSON)
    // All diagnostics as "unit:line: message" lines.
    std::string errorText() const;
};

Assembly assemble(const std::vector<SourceUnit>& units, const AssemblyOptions& options = {});
Assembly assembleToMemory(std::string_view source, const AssemblyOptions& options = {});

// Writes FOLDER/qvbin/*.qbn and FOLDER/qvasm.sym (through the host's file system unless one is given).
// Returns an error text, empty on success.
std::string writeGameFolder(const Assembly& assembly, const std::string& folder);
std::string writeGameFolder(const Assembly& assembly, const std::string& folder, platform::FileSystem& fs);
// assembleToMemory + writeGameFolder; the returned assembly has ok = false when writing failed too.
Assembly assembleToFolder(std::string_view source, const std::string& folder,
                          const AssemblyOptions& options = {});

struct DisassemblyOptions {
    DataKeys keys;
    std::string symbols;  // optional qvasm.sym text: names for variables
};

struct Disassembly {
    std::string listing;                // source text; assembling it reproduces the files of a qvasm-made set
    std::vector<std::string> problems;  // what could not be decoded (also marked in the listing)
};

Disassembly disassemble(const FileMap& files, const DisassemblyOptions& options = {});
// Reads FOLDER/qvbin/*.qbn (and FOLDER/qvasm.sym when present) and disassembles them.
Disassembly disassembleFolder(const std::string& folder, const DisassemblyOptions& options = {});
Disassembly disassembleFolder(const std::string& folder, const DisassemblyOptions& options,
                              platform::FileSystem& fs);

const char* qvasmVersion();

}  // namespace qalen::qvasm
