// Files dropped on a window: their names as the scripts read them (system variables 14 and 15).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qalen::display {

inline constexpr std::size_t kMaxDroppedFiles = 65536;
inline constexpr std::size_t kMaxDroppedNameBytes =
    520;  // the original's buffers held 521 bytes with the end

// The names of one drop (host paths in UTF-8; a folder ends with the host's separator) as the engine keeps
// them: CP932 (a character it cannot spell becomes "?"), each cut to 520 bytes on a character boundary, at
// most 65536 of them.
std::vector<std::string> droppedFileNames(const std::vector<std::string>& hostPathsUtf8);

}  // namespace qalen::display
