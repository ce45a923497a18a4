// The installers of the text commands, one per file of handlers.
#pragma once

#include "script/command_handler.hpp"

namespace qalen::text {

void installFontCommands(CommandTable& table);
void installMessageCommands(CommandTable& table);

}  // namespace qalen::text
