#include "plugins/animation_command.hpp"

#include "script/arguments.hpp"
#include "script/command_handler.hpp"
#include "script/command_rows.hpp"

namespace qalen::plugins {

namespace {

// Every step of the command calls into the layer's player; without one (always, here) each does nothing, and
// a layer that does not exist is not an error either.
int commandAnimation(ScriptMachine& m) {
    return prepareArguments(m) != 0 ? -1 : 0;
}

}  // namespace

void installAnimationCommand(CommandTable& table) {
    table.slots[commandId("emote")] = commandAnimation;
}

}  // namespace qalen::plugins
