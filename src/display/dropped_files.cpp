/*
 * Converts one drop's UTF-8 host paths to CP932 names, keeping at most the first kMaxDroppedFiles
 * and cutting each name at a character boundary.
 */
#include "display/dropped_files.hpp"

#include <algorithm>

#include "base/cp932.hpp"

namespace qalen::display {

std::vector<std::string> droppedFileNames(const std::vector<std::string>& hostPathsUtf8) {
    std::vector<std::string> names;
    const std::size_t count = std::min(hostPathsUtf8.size(), kMaxDroppedFiles);
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // A path that fails to convert becomes an empty name.
        std::string name = cp932::fromUtf8(hostPathsUtf8[i], '?').value_or(std::string());
        std::size_t end = 0;
        while (end < name.size()) {
            const std::size_t next = end + cp932::charLength(name, end);
            // This stops before a character that would cross the limit. A two-byte character at
            // bytes 519 and 520 is dropped, leaving 519 bytes.
            if (next > kMaxDroppedNameBytes) break;
            end = next;
        }
        name.resize(end);
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace qalen::display
