#include "core/subsystem_commands.hpp"

#include "core/engine.hpp"
#include "graphics/layer_commands.hpp"
#include "graphics/layer_service.hpp"
#include "save/save_command_handlers.hpp"
#include "save/save_service.hpp"
#include "script/script_machine.hpp"
#include "sound/commands/sound_commands.hpp"

namespace qalen {

void installSubsystemCommands(Engine& engine, ScriptMachine& machine) {
    // One line per subsystem that owns commands, in the order of the modules (lower first).
    graphics::installLayerCommands(machine.commands, machine.services, engine.layers());
    sound::installSoundCommands(machine.commands, machine.services, engine.sound());
    save::installSaveCommands(machine.commands, machine.services, machine.variables.system(), engine.saves());
}

}  // namespace qalen
