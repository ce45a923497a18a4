// What the layer subsystem's command handlers read from their prepared arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "script/arguments.hpp"
#include "script/command_rows.hpp"

namespace qalen::graphics {

inline std::optional<std::string> textArgument(const ArgumentSlots& args, std::uint8_t id) {
    if (!args.has(id)) return std::nullopt;
    return std::string(args.text(args.position(id)));
}

// The layer a command names: its text argument `pathArgument`, then "." and the number argument when given.
inline std::string numberedLayerName(const ArgumentSlots& args, std::string_view command,
                                     std::string_view pathArgument = "path") {
    std::string path = textArgument(args, argumentId(command, pathArgument)).value_or("");
    if (const std::uint8_t id = argumentId(command, "number"); args.has(id)) {
        path += '.';
        path += std::to_string(args.integer(args.position(id)));
    }
    return path;
}

}  // namespace qalen::graphics
