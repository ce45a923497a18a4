// The text subsystem's commands: font settings (26) and font query (27), the message commands (108 append
// text, 112 append value, 81 close message), the message system variables 122 (text) and 123 (codes), and the
// text selectors of the image operation command through graphics::TextDrawing.
#pragma once

#include "script/command_handler.hpp"
#include "script/command_services.hpp"
#include "script/system_variables.hpp"
#include "text/text_service.hpp"

namespace qalen::text {

void installTextCommands(CommandTable& table, CommandServices& services, SystemVariables& system,
                         TextService& text);

}  // namespace qalen::text
