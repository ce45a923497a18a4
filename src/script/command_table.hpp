// The script machine's command table: which handler runs for each of the 121 command ids.
//
//  - unassigned ids (16..19, 29..41, 59, 85, 113..115, 117..120, and ids beyond the table) report error
//    900050 with the stop flag and return -1;
//  - ids 0, 9, 51, 77, 80, 82, 83 and 84 return 0 at once, without preparing their arguments;
//  - ids 15, 66, 67, 68, 76, 88, 99 and 101 only prepare their arguments, so their range checks apply;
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
