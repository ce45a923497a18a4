// The command catalogue: for every command id 0..120 its name and its arguments (name, value type, check
// kind).
//
// This is the one table the tools, the tests and the engine's checks agree on; qvasm writes it into qvc.qbn.
// The position of an argument in a command's list is its argument id. Ids a command does not use are filled
// with placeholder arguments named "argN" (numeric, no check) so that the ids that matter keep their
// positions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.hpp"

namespace qalen::qvasm {

enum class ValueType : std::uint8_t { Numeric = 0, Text = 1, Raw = 2 };

struct ArgumentDef {
    std::string name;
    ValueType type = ValueType::Numeric;
    std::uint8_t checkKind = 0;
};

struct CommandDef {
    std::string name;
    std::vector<ArgumentDef> args;  // index = argument id

    // Argument id of a name, or nullopt.
    std::optional<std::uint8_t> argumentId(std::string_view argName) const;
};

inline constexpr int kCommandCount = 121;
inline constexpr int kErrnoTextCount = 37;
inline constexpr int kKeyMapSize = 256;

// Everything qvc.qbn holds.
struct Catalogue {
    std::vector<CommandDef> commands;  // index = command id
    std::vector<std::string> errnoTexts;
    std::array<std::uint8_t, kKeyMapSize> keyMap{};

    // Command id of a name, or nullopt.
    std::optional<std::uint8_t> commandId(std::string_view name) const;
};

// The catalogue qvasm writes unless a source overrides parts of it.
Catalogue defaultCatalogue();

// Placeholder name of an unused argument id.
std::string placeholderArgumentName(int id);

// Accepted values of a check kind as a readable range ("0..256", "any", ...), for listings and documentation.
std::string describeCheckKind(std::uint8_t kind);
inline constexpr int kCheckKindCount = 29;

// qvc.qbn with the given tag and version.
Bytes encodeCatalogue(const Catalogue& catalogue, std::uint32_t tag, std::uint32_t version);

// Reads qvc.qbn. Reads as far as the data allows: `complete` is false when the file ended early or its
// command count was implausible, and `problem` says what went wrong.
struct DecodedCatalogue {
    Catalogue catalogue;
    std::uint32_t tag = 0;
    std::uint32_t version = 0;
    std::uint32_t reserved = 0;
    std::uint32_t declaredCount = 0;
    bool complete = false;
    std::string problem;
    std::size_t trailingBytes = 0;
};
DecodedCatalogue decodeCatalogue(ByteSpan file);

}  // namespace qalen::qvasm
