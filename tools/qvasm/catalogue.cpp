/*
 * Builds, writes and reads the command catalogue that qvc.qbn holds. defaultCatalogue takes the
 * commands from the engine's command rows, the errno texts from the table above and an identity
 * key map. encodeCatalogue writes a header of tag, version, command count and a zero word, then
 * each command with its arguments, then the errno texts and the raw key map. decodeCatalogue
 * leaves the parsing to read_catalogue_file and copies its result into the qvasm types. In both
 * directions a command's id and an argument's id are simply their positions in the vectors.
 */
#include "qvasm/catalogue.hpp"

#include "script/check_kinds.hpp"

namespace qalen::qvasm {
namespace {

// Texts of the C run-time's errno values 0..36.
constexpr const char* kErrnoTexts[kErrnoTextCount] = {
    "No error",
    "Operation not permitted",
    "No such file or directory",
    "No such process",
    "Interrupted function call",
    "Input/output error",
    "No such device or address",
    "Arg list too long",
    "Exec format error",
    "Bad file descriptor",
    "No child processes",
    "Resource temporarily unavailable",
    "Not enough space",
    "Permission denied",
    "Bad address",
    "Unknown error",
    "Resource device",
    "File exists",
    "Improper link",
    "No such device",
    "Not a directory",
    "Is a directory",
    "Invalid argument",
    "Too many open files in system",
    "Too many open files",
    "Inappropriate I/O control operation",
    "Unknown error",
    "File too large",
    "No space left on device",
    "Invalid seek",
    "Read-only file system",
    "Too many links",
    "Broken pipe",
    "Domain error",
    "Result too large",
    "Unknown error",
    "Resource deadlock avoided",
};

}  // namespace

// Linear search that returns the index of the first argument with this name, so when names repeat
// the earliest position wins.
std::optional<std::uint8_t> CommandDef::argumentId(std::string_view argName) const {
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i].name == argName) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

// Same first-match rule as argumentId; the disassembler prints a command by name only when this
// maps the name back to the same id.
std::optional<std::uint8_t> Catalogue::commandId(std::string_view name) const {
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (commands[i].name == name) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

Catalogue defaultCatalogue() {
    Catalogue catalogue;
    catalogue.commands.reserve(kCommandCount);
    for (const CommandRow& row : kCommandRows)
        catalogue.commands.push_back({std::string(row.name), expandArguments(row)});
    // Copies exactly kErrnoTextCount texts, one per errno value from 0 upward.
    catalogue.errnoTexts.assign(std::begin(kErrnoTexts), std::end(kErrnoTexts));
    // Key number k reads input number k: the inputs below 256 are the mouse buttons and the keyboard's
    // virtual-key codes, so a script addresses a key by the code it already knows.
    for (int k = 0; k < kKeyMapSize; ++k) catalogue.keyMap[k] = static_cast<std::uint8_t>(k);
    return catalogue;
}

std::string describeCheckKind(std::uint8_t kind) {
    return kind < kCheckKindCount ? std::string(qalen::kCheckKinds[kind].description)
                                  : "unknown kind " + std::to_string(kind);
}

Bytes encodeCatalogue(const Catalogue& catalogue, std::uint32_t tag, std::uint32_t version) {
    ByteWriter w;
    // The fourth header word is always written as zero; decodeCatalogue hands it back as
    // `reserved`.
    w.u32(tag).u32(version).u32(static_cast<std::uint32_t>(catalogue.commands.size())).u32(0);
    for (const CommandDef& command : catalogue.commands) {
        // The argument count is a single byte, followed by each argument's name, its type byte and
        // its check kind.
        w.cstring(command.name).u8(static_cast<std::uint8_t>(command.args.size()));
        for (const ArgumentDef& arg : command.args)
            w.cstring(arg.name).u8(static_cast<std::uint8_t>(arg.type)).u8(arg.checkKind);
    }
    // The errno texts carry no count, and the key map follows as kKeyMapSize raw bytes, so a
    // reader has to know both sizes in advance.
    for (const std::string& text : catalogue.errnoTexts) w.cstring(text);
    w.bytes(catalogue.keyMap.data(), catalogue.keyMap.size());
    return w.take();
}

DecodedCatalogue decodeCatalogue(ByteSpan file) {
    // The fields are copied even when the read stopped early, so a partial catalogue still comes
    // back, with `complete` and `problem` saying how far it got.
    CatalogueFile read = read_catalogue_file(file);
    DecodedCatalogue out;
    out.tag = read.tag;
    out.version = read.version;
    out.declaredCount = read.declaredCount;
    out.reserved = read.reserved;
    out.complete = read.complete;
    out.problem = std::move(read.problem);
    out.trailingBytes = read.trailingBytes;
    for (CommandDefinition& command : read.commands) {
        CommandDef def;
        def.name = std::move(command.name);
        for (ArgumentDefinition& argument : command.arguments)
            def.args.push_back(
                {std::move(argument.name), static_cast<ValueType>(argument.valueType), argument.checkKind});
        out.catalogue.commands.push_back(std::move(def));
    }
    out.catalogue.errnoTexts = std::move(read.errnoTexts);
    out.catalogue.keyMap = read.keyMap;
    return out;
}

}  // namespace qalen::qvasm
