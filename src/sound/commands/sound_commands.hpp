// The sound commands: set up and control a channel or set (89), delete one (90) and query one (91).
#pragma once

#include "script/command_handler.hpp"
#include "script/command_services.hpp"
#include "sound/sound_service.hpp"

namespace qalen::sound {

// Puts the three handlers into the table and provides the service they reach.
void installSoundCommands(CommandTable& table, CommandServices& services, SoundService& sound);

}  // namespace qalen::sound
