// What qvasm writes into qvc.qbn and reads back: the command definitions (by default the engine's command
// catalogue, script/command_rows.hpp, with every run expanded and placeholders in place), the errno texts
// and the key map.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.hpp"
#include "script/catalogue_file.hpp"
#include "script/check_kinds.hpp"
#include "script/command_rows.hpp"

namespace qalen::qvasm {

using ValueType = ArgumentType;
using ArgumentDef = CatalogueArgument;

struct CommandDef {
    std::string name;
    std::vector<ArgumentDef> args;  // index = argument id

    // Argument id of a name, or nullopt.
    std::optional<std::uint8_t> argumentId(std::string_view argName) const;
};

inline constexpr int kCommandCount = static_cast<int>(qalen::kCommandCount);
inline constexpr int kErrnoTextCount = static_cast<int>(kCatalogueErrnoTexts);
inline constexpr int kKeyMapSize = static_cast<int>(kCatalogueKeyMapSize);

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

// Accepted values of a check kind as a readable range ("0..256", "any", ...), for listings and documentation.
std::string describeCheckKind(std::uint8_t kind);
inline constexpr int kCheckKindCount = static_cast<int>(qalen::kCheckKindCount);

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
