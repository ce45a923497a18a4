// The script machine's command table: which handler runs for each of the 121 command ids, by the class the
// command catalogue (script/command_rows.hpp) gives each id.
//
//  - unassigned ids (and ids beyond the table) report error 900050 with the stop flag and return -1;
//  - do-nothing ids return 0 at once, without preparing their arguments;
//  - prepare-only ids only prepare their arguments, so their range checks apply;
//  - the declarations, the assignment, the control-flow and thread commands, the wait and the frame rate
//    command are the machine's own;
//  - every other id belongs to a subsystem that installs its handler into the table before the scripts are
//    loaded. Until it does, the id prepares its arguments (so they are checked as usual), shows the direct
//    message "コマンド「<name>」(<id>) はまだ使用できません。" (command not available yet) the first time the
//    id runs, and returns 0, so a game goes on without the missing effect.
#pragma once

#include <cstdint>

#include "base/error_codes.hpp"
#include "script/command_handler.hpp"

namespace qalen {

void installCommandTable(CommandTable& table);

// The built-in handler kinds, for tests and for subsystems that want to know what a slot holds now.
enum class CommandSlotKind { Unknown, DoNothing, PrepareOnly, Machine, NotAvailable };
CommandSlotKind builtInSlotKind(std::uint32_t id);

}  // namespace qalen
