// The one reader of qvbin\qvc.qbn records: header, command definitions, errno texts, key map.
//
// It reads as far as the data allows and says where it stopped, so the engine (strict: any problem makes the
// file unreadable) and qvasm's listing (diagnostic: shows what was read and names the problem) read the
// same bytes the same way. Counts are bounded by what the remaining bytes could hold before anything is
// reserved.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_reader.hpp"

namespace qalen {

struct ArgumentDefinition {
    std::string name;  // CP932
    std::uint8_t valueType = 0;
    std::uint8_t checkKind = 0;
};

struct CommandDefinition {
    std::string name;                           // CP932
    std::vector<ArgumentDefinition> arguments;  // indexed by argument id
};

inline constexpr std::size_t kCatalogueErrnoTexts = 37;  // messages for errno values 0..36
inline constexpr std::size_t kCatalogueKeyMapSize = 256;

struct CatalogueFile {
    std::uint32_t tag = 0;
    std::uint32_t version = 0;
    std::uint32_t declaredCount = 0;  // commands the header announces
    std::uint32_t reserved = 0;
    std::vector<CommandDefinition> commands;  // those read (a command cut short is kept with what it had)
    std::vector<std::string> errnoTexts;
    std::array<std::uint8_t, kCatalogueKeyMapSize> keyMap{};
    bool complete = false;  // every record was read
    std::string problem;    // what stopped the reading, when not complete
    std::size_t trailingBytes = 0;
};

CatalogueFile read_catalogue_file(ByteSpan file);

}  // namespace qalen
