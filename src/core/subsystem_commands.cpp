#include "core/subsystem_commands.hpp"

#include "core/engine.hpp"
#include "script/script_machine.hpp"

namespace qalen {

void installSubsystemCommands(Engine& engine, ScriptMachine& machine) {
    // One line per subsystem that owns commands, in the order of the modules (lower first).
    (void)engine;
    (void)machine;
}

}  // namespace qalen
