// The script files of a game (qvbin\qvt_list.qbn): the source file name of each script number, shown in error
// reports, and one value per entry that scripts can query.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_reader.hpp"
#include "script/compiled_file_context.hpp"

namespace qalen {

class ScriptList {
  public:
    // Reports and gives nothing when the file is damaged, or names a script number not below its count
    // (901030).
    static std::optional<ScriptList> parse(ByteSpan image, const CompiledFileContext& ctx);

    std::uint32_t count() const { return static_cast<std::uint32_t>(names_.size()); }
    // The source file name of a script; null for a number not below the count (a number no entry named has an
    // empty name).
    const std::string* name(std::uint32_t number) const {
        return number < names_.size() ? &names_[number] : nullptr;
    }
    // The stored value of the entry with this 1-based position in the file.
    std::optional<std::uint32_t> entryValue(std::uint64_t position) const {
        if (position == 0 || position > entryValues_.size()) return std::nullopt;
        return entryValues_[position - 1];
    }
    std::size_t entryCount() const { return entryValues_.size(); }

  private:
    std::vector<std::string> names_;          // by script number
    std::vector<std::uint32_t> entryValues_;  // the fifth value of each entry, in entry order
};

}  // namespace qalen
