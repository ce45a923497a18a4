#include "script/label_table.hpp"

#include "base/hash.hpp"

namespace qalen {

namespace {
constexpr std::size_t kMinRecordSize = 1 + 4 + 4 + 2 + 1 + 1;  // empty name
}  // namespace

std::optional<LabelTable> LabelTable::parse(ByteSpan image, const CompiledFileContext& ctx) {
    auto damaged = [&] {
        ctx.unreadable();
        return std::nullopt;
    };
    ByteReader in(image);
    std::uint32_t count = 0;
    if (!in.skip(8) || !in.u32(count)) return damaged();
    LabelTable table;
    for (std::uint32_t& start : table.buckets_)
        if (!in.u32(start)) return damaged();
    // The first group always starts at the first label, whatever the file says.
    table.buckets_[0] = 0;
    if (count > in.remaining() / kMinRecordSize) return damaged();

    table.labels_.resize(count);
    table.nextWithHash_.assign(count, count);
    table.firstWithHash_.reserve(count);
    for (std::uint32_t number = 0; number < count; ++number) {
        Label& label = table.labels_[number];
        std::uint8_t nameLength = 0;
        if (!in.u8(nameLength) || !in.text(label.name, nameLength) || !in.u32(label.hash) ||
            !in.u32(label.instruction) || !in.u16(label.script) || !in.u8(label.ifDepth) ||
            !in.u8(label.loopDepth))
            return damaged();
    }
    // Chains are built from the end, so each starts at its lowest number and runs upwards.
    for (std::uint32_t number = count; number-- > 0;) {
        auto [it, first] = table.firstWithHash_.try_emplace(table.labels_[number].hash, number);
        if (!first) {
            table.nextWithHash_[number] = it->second;
            it->second = number;
        }
    }
    return table;
}

std::int64_t LabelTable::find(std::string_view name) const {
    const std::uint32_t hash = murmurHash2(name);
    const std::uint32_t start = buckets_[hash >> 24];
    if (start >= labels_.size()) return kNotFound;
    // The records with this stored hash, from the group's start on, in table order: the first whose name
    // matches is the one a scan from the start would find.
    auto chain = firstWithHash_.find(hash);
    if (chain == firstWithHash_.end()) return kNotFound;
    const auto count = static_cast<std::uint32_t>(labels_.size());
    for (std::uint32_t number = chain->second; number < count; number = nextWithHash_[number])
        if (number >= start && labels_[number].name == name) return number;
    return kNotFound;
}

}  // namespace qalen
