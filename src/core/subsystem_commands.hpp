// Where the subsystems' command handlers and services join the script machine.
#pragma once

namespace qalen {

class Engine;
class ScriptMachine;

// Calls each subsystem's installer: its handlers go into the machine's command table and its service into the
// machine's registry. Runs once, when the script machine is made, before any script is loaded.
void installSubsystemCommands(Engine& engine, ScriptMachine& machine);

}  // namespace qalen
