#include "core/subsystem_commands.hpp"

#include "core/engine.hpp"
#include "save/save_command_handlers.hpp"
#include "save/save_service.hpp"
#include "script/script_machine.hpp"

namespace qalen {

void installSubsystemCommands(Engine& engine, ScriptMachine& machine) {
    // One line per subsystem that owns commands, in the order of the modules (lower first).
    save::installSaveCommands(machine.commands, machine.services, machine.variables.system(), engine.saves());
}

}  // namespace qalen
