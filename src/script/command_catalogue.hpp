// The command definitions of a game (qvbin\qvc.qbn): each command's name and its arguments, with the value
// type and check kind of each argument, followed by the texts of the run-time's errno values and the key map.
//
// These come from the game's compiler (for a set qvasm made, the command catalogue of
// script/command_rows.hpp): the engine checks a game's arguments by the game's own definitions. The position
// of an argument in its command's list is the argument id compiled instructions use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.hpp"
#include "script/catalogue_file.hpp"
#include "script/command_rows.hpp"
#include "script/compiled_file_context.hpp"

namespace qalen {

// Value types of an argument. The file may hold other values; they are kept as they are.
inline constexpr auto kValueNumeric =
    static_cast<std::uint8_t>(ArgumentType::Numeric);  // a signed 64-bit integer
inline constexpr auto kValueText =
    static_cast<std::uint8_t>(ArgumentType::Text);  // a text of at most 4095 bytes
inline constexpr auto kValueRaw =
    static_cast<std::uint8_t>(ArgumentType::Raw);  // the compiled expression itself

class CommandCatalogue {
  public:
    static constexpr std::size_t kErrnoTexts = kCatalogueErrnoTexts;
    static constexpr std::size_t kKeyMapSize = kCatalogueKeyMapSize;

    // Reports and gives nothing when the file is damaged.
    static std::optional<CommandCatalogue> parse(ByteSpan image, const CompiledFileContext& ctx);

    std::size_t commandCount() const { return commands_.size(); }
    // Null for an id the file does not define.
    const CommandDefinition* command(std::uint32_t id) const {
        return id < commands_.size() ? &commands_[id] : nullptr;
    }
    // The message of an errno value; empty outside 0..36.
    std::string_view errnoText(std::int64_t value) const {
        return value >= 0 && value < static_cast<std::int64_t>(kErrnoTexts)
                   ? std::string_view(errnoTexts_[value])
                   : std::string_view();
    }
    // Byte k is the input number of key number k.
    const std::array<std::uint8_t, kKeyMapSize>& keyMap() const { return keyMap_; }

  private:
    std::vector<CommandDefinition> commands_;
    std::array<std::string, kErrnoTexts> errnoTexts_;
    std::array<std::uint8_t, kKeyMapSize> keyMap_{};
};

}  // namespace qalen
