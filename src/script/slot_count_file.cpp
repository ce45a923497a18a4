/*
 * Parses the slot-count file into a SlotCount, reporting each failure through the context.
 */
#include "script/slot_count_file.hpp"

#include "base/error_codes.hpp"
#include "script/compiled_set_files.hpp"

namespace qalen {

std::optional<SlotCount> SlotCount::parse(ByteSpan image, const CompiledFileContext& ctx) {
    const FileReading<SlotCountFile> reading = readSlotCountFile(image);
    if (!reading.headerComplete) {
        ctx.unreadable();
        return std::nullopt;
    }
    // Checked after the header but before completeness, so a short body of a wrong version reports
    // the version error.
    if (reading.file.header.version != kVersion) {
        ctx.fail(error_code::kSlotCountVersion, {std::string(ctx.name)});
        return std::nullopt;
    }
    if (!reading.complete) {
        ctx.unreadable();
        return std::nullopt;
    }
    return SlotCount{reading.file.highestVariable, reading.file.exposedCount};
}

}  // namespace qalen
