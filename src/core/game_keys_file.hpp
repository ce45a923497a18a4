// qalen.ini in a game folder: the data keys of a game made with other keys than ours, so its compiled scripts
// and packs can still be read. One setting a line, "name = value", with the names and spellings of the
// command line's options:
//
//     script-key-text = QA-LEN0502
//     pack-name-key = 0xC3
//     pack-length-swaps = 09:0B,0C:30,11:19,1A:2A,2E:5B,41:80
//
// Blank lines, lines starting with ';' or '#', and section headers ("[keys]") are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/build_constants.hpp"

namespace qalen {

inline constexpr const char* kGameKeysFileName = "qalen.ini";

// Applies the file's settings to `keys`. Each line that is not understood (an unknown name, a malformed
// value, no '=') is left out and listed in `problems` as "line N: ..."; the other lines still apply.
void applyGameKeysFile(std::string_view text, DataKeys& keys, std::vector<std::string>& problems);

}  // namespace qalen
