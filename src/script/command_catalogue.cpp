#include "script/command_catalogue.hpp"

namespace qalen {

namespace {
constexpr std::size_t kMinCommandSize = 2;   // an empty name's terminator and the argument count
constexpr std::size_t kMinArgumentSize = 3;  // an empty name's terminator, value type, check kind
}  // namespace

std::optional<CommandCatalogue> CommandCatalogue::parse(ByteSpan image, const CompiledFileContext& ctx) {
    auto damaged = [&] {
        ctx.unreadable();
        return std::nullopt;
    };
    ByteReader in(image);
    std::uint32_t count = 0;
    // Header: tag, version, command count, a reserved word.
    if (!in.skip(8) || !in.u32(count) || !in.skip(4)) return damaged();
    // Every record takes some bytes, so a count the file cannot hold is refused before anything is reserved.
    if (count > in.remaining() / kMinCommandSize) return damaged();

    CommandCatalogue catalogue;
    catalogue.commands_.resize(count);
    for (CommandDefinition& command : catalogue.commands_) {
        std::uint8_t argumentCount = 0;
        if (!in.cstring(command.name) || !in.u8(argumentCount)) return damaged();
        if (argumentCount > in.remaining() / kMinArgumentSize) return damaged();
        command.arguments.resize(argumentCount);
        for (ArgumentDefinition& argument : command.arguments) {
            if (!in.cstring(argument.name) || !in.u8(argument.valueType) || !in.u8(argument.checkKind))
                return damaged();
        }
    }
    for (std::string& text : catalogue.errnoTexts_)
        if (!in.cstring(text)) return damaged();
    if (!in.bytes(catalogue.keyMap_.data(), catalogue.keyMap_.size())) return damaged();
    return catalogue;
}

}  // namespace qalen
