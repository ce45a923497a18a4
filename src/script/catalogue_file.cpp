/*
 * Parses a catalogue image in one forward pass: four 32-bit header fields, the announced commands
 * (each a name, an argument count and that many arguments), 37 errno texts, then a 256-byte key
 * map. When any step runs short it sets problem and returns what was read so far with complete
 * left false, so each caller can decide whether to reject or to list. Counts are checked against
 * the bytes left before any vector is reserved.
 */
#include "script/catalogue_file.hpp"

namespace qalen {

namespace {
constexpr std::size_t kMinCommandSize = 2;   // an empty name's terminator and the argument count
constexpr std::size_t kMinArgumentSize = 3;  // an empty name's terminator, value type, check kind

std::string numbered(const char* what, std::size_t n) {
    std::string text = what;
    text += ' ';
    text += std::to_string(n);
    return text;
}
}  // namespace

CatalogueFile read_catalogue_file(ByteSpan file) {
    CatalogueFile out;
    ByteReader in(file);
    if (!in.u32(out.tag) || !in.u32(out.version) || !in.u32(out.declaredCount) || !in.u32(out.reserved)) {
        out.problem = "header cut short";
        return out;
    }
    // Dividing instead of multiplying cannot overflow. Example: 10 bytes left allow at most 5
    // commands, so a count of 6 stops here before reserve.
    if (out.declaredCount > in.remaining() / kMinCommandSize) {
        out.problem = numbered("command count", out.declaredCount) + " larger than the file allows";
        return out;
    }
    out.commands.reserve(out.declaredCount);
    for (std::uint32_t c = 0; c < out.declaredCount; ++c) {
        CommandDefinition& command = out.commands.emplace_back();
        std::uint8_t argumentCount = 0;
        if (!in.cstring(command.name) || !in.u8(argumentCount)) {
            // A command whose name or count is cut short is dropped; one cut short inside its
            // arguments is kept with the arguments read so far.
            out.commands.pop_back();
            out.problem = numbered("command", c) + " cut short";
            return out;
        }
        // Bounded by the bytes left after this command's name and count byte.
        if (argumentCount > in.remaining() / kMinArgumentSize) {
            out.problem = numbered("argument count of command", c) + " larger than the file allows";
            return out;
        }
        for (std::uint8_t a = 0; a < argumentCount; ++a) {
            ArgumentDefinition argument;
            if (!in.cstring(argument.name) || !in.u8(argument.valueType) || !in.u8(argument.checkKind)) {
                out.problem = numbered("argument", a) + " of " + numbered("command", c) + " cut short";
                return out;
            }
            command.arguments.push_back(std::move(argument));
        }
    }
    // Reached only when every command was read; fewer than 37 texts or 256 key bytes leave the
    // file incomplete.
    for (std::size_t i = 0; i < kCatalogueErrnoTexts; ++i) {
        std::string text;
        if (!in.cstring(text)) {
            out.problem = numbered("errno text", i) + " cut short";
            return out;
        }
        out.errnoTexts.push_back(std::move(text));
    }
    if (!in.bytes(out.keyMap.data(), out.keyMap.size())) {
        out.problem = "key map cut short";
        return out;
    }
    // Bytes after the key map are not an error; only their number is kept.
    out.trailingBytes = in.remaining();
    out.complete = true;
    return out;
}

}  // namespace qalen
