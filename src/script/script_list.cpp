/*
 * Empty script steps: loading always succeeds, and a thread pass never asks to end.
 */
#include "script/script_list.hpp"

#include "base/error_codes.hpp"
#include "script/compiled_set_files.hpp"

namespace qalen {

std::optional<ScriptList> ScriptList::parse(ByteSpan image, const CompiledFileContext& ctx) {
    ScriptListReading reading = readScriptListFile(image);
    if (!reading.headerComplete || !reading.countFits) {
        ctx.unreadable();
        return std::nullopt;
    }
    // Entries are taken in file order, so a bad number is reported before a later entry cut short.
    const std::vector<ScriptListEntry>& entries = reading.file.entries;
    // Without a stored count, the entry count sizes the table: with three entries, numbers 0 to 2
    // fit and an entry numbered 3 fails with kScriptNumber.
    const std::uint32_t count = reading.file.count.value_or(static_cast<std::uint32_t>(entries.size()));
    ScriptList list;
    list.names_.resize(count);
    list.entryValues_.reserve(entries.size());
    for (const ScriptListEntry& entry : entries) {
        if (entry.number >= count) {
            ctx.fail(error_code::kScriptNumber, {std::int64_t{entry.number}});
            return std::nullopt;
        }
        list.names_[entry.number] = entry.name;
        list.entryValues_.push_back(entry.values[4]);
    }
    if (!reading.complete) {
        ctx.unreadable();
        return std::nullopt;
    }
    return list;
}

}  // namespace qalen
