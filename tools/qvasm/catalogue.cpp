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

std::optional<std::uint8_t> CommandDef::argumentId(std::string_view argName) const {
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i].name == argName) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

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
    w.u32(tag).u32(version).u32(static_cast<std::uint32_t>(catalogue.commands.size())).u32(0);
    for (const CommandDef& command : catalogue.commands) {
        w.cstring(command.name).u8(static_cast<std::uint8_t>(command.args.size()));
        for (const ArgumentDef& arg : command.args)
            w.cstring(arg.name).u8(static_cast<std::uint8_t>(arg.type)).u8(arg.checkKind);
    }
    for (const std::string& text : catalogue.errnoTexts) w.cstring(text);
    w.bytes(catalogue.keyMap.data(), catalogue.keyMap.size());
    return w.take();
}

DecodedCatalogue decodeCatalogue(ByteSpan file) {
    DecodedCatalogue out;
    ByteReader r(file);
    if (!r.u32(out.tag) || !r.u32(out.version) || !r.u32(out.declaredCount) || !r.u32(out.reserved)) {
        out.problem = "header cut short";
        return out;
    }
    // Every command record takes at least two bytes, which bounds a lying count.
    if (out.declaredCount > r.remaining() / 2) {
        out.problem = "command count " + std::to_string(out.declaredCount) + " larger than the file allows";
        return out;
    }
    for (std::uint32_t c = 0; c < out.declaredCount; ++c) {
        CommandDef def;
        std::uint8_t count = 0;
        if (!r.cstring(def.name) || !r.u8(count)) {
            out.problem = "command " + std::to_string(c) + " cut short";
            return out;
        }
        for (int a = 0; a < count; ++a) {
            ArgumentDef arg;
            std::uint8_t type = 0;
            if (!r.cstring(arg.name) || !r.u8(type) || !r.u8(arg.checkKind)) {
                out.problem =
                    "argument " + std::to_string(a) + " of command " + std::to_string(c) + " cut short";
                out.catalogue.commands.push_back(std::move(def));
                return out;
            }
            arg.type = static_cast<ValueType>(type);
            def.args.push_back(std::move(arg));
        }
        out.catalogue.commands.push_back(std::move(def));
    }
    for (int i = 0; i < kErrnoTextCount; ++i) {
        std::string text;
        if (!r.cstring(text)) {
            out.problem = "errno text " + std::to_string(i) + " cut short";
            return out;
        }
        out.catalogue.errnoTexts.push_back(std::move(text));
    }
    if (!r.bytes(out.catalogue.keyMap.data(), out.catalogue.keyMap.size())) {
        out.problem = "key map cut short";
        return out;
    }
    out.trailingBytes = r.remaining();
    out.complete = true;
    return out;
}

}  // namespace qalen::qvasm
