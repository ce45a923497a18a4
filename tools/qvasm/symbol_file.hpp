// qvasm.sym: the names behind a set's numbers (JSON, written next to qvbin by `qvasm build`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qalen::qvasm {

struct SymbolEntry {
    std::string name;  // UTF-8 as written in the file
    std::uint16_t number = 0;
    std::optional<std::uint32_t> script;  // the owning script of a script-local variable
};

// The variables of a symbol file; nullopt when the text is not a symbol file qvasm wrote.
std::optional<std::vector<SymbolEntry>> readSymbolVariables(const std::string& json);

}  // namespace qalen::qvasm
