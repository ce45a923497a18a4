/*
 * Keeps each group as a vector in insertion order with a running byte total: append and remove
 * adjust the total and moveToEnd only reorders, so totalSize stays the sum of the entries' data
 * sizes. The positions find returns are valid only until that group changes.
 */
#include "data/memory_cache.hpp"

#include "base/cp932.hpp"

namespace qalen::data {

std::optional<std::pair<int, int>> MemoryCache::find(std::string_view name) const {
    for (int g = 0; g < kGroups; ++g) {
        const std::vector<CacheEntry>& entries = groups_[g].entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (cp932::equalsIgnoreAsciiCase(entries[i].name, name)) return std::pair{g, static_cast<int>(i)};
    }
    return std::nullopt;
}

void MemoryCache::moveToEnd(int group, std::size_t index) {
    std::vector<CacheEntry>& entries = groups_[group].entries;
    CacheEntry entry = std::move(entries[index]);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
    entries.push_back(std::move(entry));
}

void MemoryCache::append(int group, CacheEntry entry) {
    Group& g = groups_[group];
    // A full group first loses index 0, its oldest entry, together with its size, so no group ever
    // holds more than 512 entries.
    if (g.entries.size() >= kGroupCapacity) remove(group, 0);
    g.totalSize += entry.data.size();
    g.entries.push_back(std::move(entry));
}

bool MemoryCache::remove(int group, std::size_t index) {
    if (!validGroup(group) || index >= groups_[group].entries.size()) return false;
    Group& g = groups_[group];
    g.totalSize -= g.entries[index].data.size();
    g.entries.erase(g.entries.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

}  // namespace qalen::data
