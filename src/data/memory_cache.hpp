// The in-memory file cache that scripts fill: four groups of up to 512 files each, kept in insertion order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/byte_reader.hpp"
#include "data/file_type.hpp"

namespace qalen::data {

struct CacheEntry {
    std::string name;  // as resolved (engine text)
    Bytes data;
    FileType type = FileType::Unknown;
};

class MemoryCache {
  public:
    static constexpr int kGroups = 4;
    static constexpr std::size_t kGroupCapacity = 512;

    static bool validGroup(int group) { return group >= 0 && group < kGroups; }

    const std::vector<CacheEntry>& group(int group) const { return groups_[group].entries; }
    // The sum of the sizes of the group's files.
    std::uint64_t totalSize(int group) const { return groups_[group].totalSize; }

    // The first entry whose name equals `name` ignoring ASCII case, searching groups 0 to 3 in turn.
    std::optional<std::pair<int, int>> find(std::string_view name) const;
    void moveToEnd(int group, std::size_t index);
    // Appends to the group; when it is full its oldest entry is discarded first.
    void append(int group, CacheEntry entry);
    // Discards one entry and closes the gap. False when there is no such entry.
    bool remove(int group, std::size_t index);

  private:
    struct Group {
        std::vector<CacheEntry> entries;
        std::uint64_t totalSize = 0;
    };
    std::array<Group, kGroups> groups_;
};

}  // namespace qalen::data
