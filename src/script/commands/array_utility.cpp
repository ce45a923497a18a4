/*
 * Finds the index of the smallest text within a range that is clamped to the array.
 */
#include "script/commands/array_utility.hpp"

namespace qalen::commands {

std::int64_t findSmallestText(std::span<const std::string> texts, std::int64_t start, std::int64_t end) {
    start = std::max<std::int64_t>(start, 0);
    end = std::min<std::int64_t>(end, static_cast<std::int64_t>(texts.size()) - 1);
    // Example: with three texts, start 2 and end 5, end becomes 2 and the result is 2 with no
    // comparison.
    if (start > end) return -1;
    auto best = static_cast<std::size_t>(start);
    for (auto i = best + 1; i <= static_cast<std::size_t>(end); ++i) {
        // std::string compares as unsigned bytes.
        if (texts[i] < texts[best]) best = i;
    }
    return static_cast<std::int64_t>(best);
}

}  // namespace qalen::commands
