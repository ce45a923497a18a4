#include "script/slot_count_file.hpp"

#include "base/error_codes.hpp"

namespace qalen {

std::optional<SlotCount> SlotCount::parse(ByteSpan image, const CompiledFileContext& ctx) {
    ByteReader in(image);
    std::uint32_t version = 0;
    SlotCount slots;
    if (!in.skip(4) || !in.u32(version)) {
        ctx.unreadable();
        return std::nullopt;
    }
    if (version != kVersion) {
        ctx.fail(error_code::kSlotCountVersion, {std::string(ctx.name)});
        return std::nullopt;
    }
    if (!in.u32(slots.highestVariable) || !in.u32(slots.exposedCount)) {
        ctx.unreadable();
        return std::nullopt;
    }
    return slots;
}

}  // namespace qalen
