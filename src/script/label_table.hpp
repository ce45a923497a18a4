// The labels of a game (qvbin\qvl.qbn): name, instruction, script and the two depths at the label.
//
// Labels are found by name hash (MurmurHash2, seed 0). The file groups them by the top byte of the hash and
// gives the first index of each group; a lookup starts at the group of its hash and compares every following
// record, up to the end of the table, first by stored hash and then by name. The first full match wins. The
// table keeps that rule exactly, but follows a chain of the records with the same stored hash instead of
// scanning, so a lookup costs the same wherever its label is and a miss does not read the whole table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/byte_reader.hpp"
#include "script/compiled_file_context.hpp"

namespace qalen {

struct Label {
    std::string name;               // CP932, at most 255 bytes
    std::uint32_t hash = 0;         // as stored (a lookup compares this, not the name's real hash)
    std::uint32_t instruction = 0;  // index within its script
    std::uint16_t script = 0;
    std::uint8_t ifDepth = 0;    // conditional-block depth at the label, relative to its routine
    std::uint8_t loopDepth = 0;  // loop depth at the label, relative to its routine
};

class LabelTable {
  public:
    static constexpr std::int64_t kNotFound = -1;

    // Reports and gives nothing when a record runs past the end of the file.
    static std::optional<LabelTable> parse(ByteSpan image, const CompiledFileContext& ctx);

    // The label number of `name`, or kNotFound.
    std::int64_t find(std::string_view name) const;
    // Null for a number not below the count (a forged pre-resolved number, for example).
    const Label* label(std::uint64_t number) const {
        return number < labels_.size() ? &labels_[number] : nullptr;
    }
    std::uint32_t size() const { return static_cast<std::uint32_t>(labels_.size()); }

  private:
    std::array<std::uint32_t, 256> buckets_{};  // first label number of each top byte; entry 0 is always 0
    std::vector<Label> labels_;
    std::unordered_map<std::uint32_t, std::uint32_t> firstWithHash_;  // stored hash -> lowest label number
    std::vector<std::uint32_t> nextWithHash_;  // label number -> next higher one with its hash, or the count
};

}  // namespace qalen
