// The variable-slot count of a game (qvbin\qvt.qbn): the highest variable number and a count that scripts
// read as a system integer. The only compiled file whose version is checked: it must be 555.
#pragma once

#include <cstdint>
#include <optional>

#include "base/byte_reader.hpp"
#include "script/compiled_file_context.hpp"
#include "script/compiled_set_files.hpp"

namespace qalen {

struct SlotCount {
    static constexpr std::uint32_t kVersion = kSlotCountVersion;

    std::uint32_t highestVariable = 0;  // slots 0..highestVariable exist
    std::uint32_t exposedCount = 0;     // offset 12, read by scripts
    std::uint64_t slotCount() const { return std::uint64_t{highestVariable} + 1; }

    // Reports and gives nothing when the file is short, of another version (105000) or asks for more slots
    // than could ever be allocated (100010).
    static std::optional<SlotCount> parse(ByteSpan image, const CompiledFileContext& ctx);
};

}  // namespace qalen
