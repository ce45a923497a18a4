/*
 * Formats the data name of a compiled script from its number.
 */
#include "script/compiled_file_names.hpp"

#include <cstdio>

namespace qalen {

std::string compiledScriptFileName(std::uint32_t number) {
    char name[32];
    // For example, 7 gives "qvbin\qvt00007.qbn". Numbers above 99999 grow wider, and 32 bytes
    // still fits any 32-bit number.
    std::snprintf(name, sizeof name, "qvbin\\qvt%05u.qbn", static_cast<unsigned>(number));
    return name;
}

}  // namespace qalen
