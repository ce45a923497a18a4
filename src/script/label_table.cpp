#include "script/label_table.hpp"

#include "base/hash.hpp"
#include "script/compiled_set_files.hpp"

namespace qalen {

std::optional<LabelTable> LabelTable::parse(ByteSpan image, const CompiledFileContext& ctx) {
    FileReading<LabelFile> reading = readLabelFile(image);
    if (!reading.complete) {
        ctx.unreadable();
        return std::nullopt;
    }
    LabelTable table;
    table.buckets_ = reading.file.buckets;
    // The first group always starts at the first label, whatever the file says.
    table.buckets_[0] = 0;
    const auto count = static_cast<std::uint32_t>(reading.file.labels.size());
    table.labels_.reserve(count);
    for (LabelRecord& record : reading.file.labels)
        table.labels_.push_back(Label{std::move(record.name), record.hash, record.instruction, record.script,
                                      record.ifDepth, record.loopDepth});
    table.nextWithHash_.assign(count, count);
    table.firstWithHash_.reserve(count);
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
