#include "script/script_list.hpp"

#include "base/error_codes.hpp"

namespace qalen {

namespace {
constexpr std::size_t kMinEntrySize = 4 + 4 + 5 * 4;  // number, name length, five values
}  // namespace

std::optional<ScriptList> ScriptList::parse(ByteSpan image, const CompiledFileContext& ctx) {
    auto damaged = [&] {
        ctx.unreadable();
        return std::nullopt;
    };
    ByteReader in(image);
    std::uint32_t count = 0;
    if (!in.skip(8) || !in.u32(count)) return damaged();
    if (count > in.remaining() / kMinEntrySize) return damaged();

    ScriptList list;
    list.names_.resize(count);
    list.entryValues_.reserve(count);
    for (std::uint32_t entry = 0; entry < count; ++entry) {
        std::uint32_t number = 0;
        std::uint32_t nameLength = 0;
        std::string name;
        std::uint32_t values[5];
        if (!in.u32(number) || !in.u32(nameLength) || !in.text(name, nameLength)) return damaged();
        for (std::uint32_t& value : values)
            if (!in.u32(value)) return damaged();
        if (number >= count) {
            ctx.fail(error_code::kScriptNumber, {std::int64_t{number}});
            return std::nullopt;
        }
        list.names_[number] = std::move(name);
        list.entryValues_.push_back(values[4]);
    }
    return list;
}

}  // namespace qalen
