// Joins the save subsystem to the script machine: the handlers of the save (86), load (54), discard (87) and
// registry read (78) commands, the service they reach, and the system variables of the save folder (105) and
// the save-folder choice (112).
#pragma once

#include "script/command_handler.hpp"
#include "script/command_services.hpp"
#include "script/system_variables.hpp"

namespace qalen::save {

class SaveService;

void installSaveCommands(CommandTable& table, CommandServices& services, SystemVariables& systemVariables,
                         SaveService& saves);

}  // namespace qalen::save
