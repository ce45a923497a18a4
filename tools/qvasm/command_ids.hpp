// The ids of the commands qvasm writes and reads as statements of its own (control flow, declarations,
// assignment, message text), taken from the command catalogue.
#pragma once

#include <cstdint>

#include "script/command_rows.hpp"

namespace qalen::qvasm {

inline constexpr std::uint8_t kBlockBranch = commandId("blockbranch"), kJump = commandId("*"),
                              kCall = commandId("+"), kBlockStart = commandId("blockstart"),
                              kBlockSkip = commandId("blockskip"), kBlockEnd = commandId("blockend"),
                              kDimDouble = commandId("dimdouble"), kDimInt = commandId("dimint"),
                              kAssign = commandId("let"), kLoopStart = commandId("loopstart"),
                              kLoopExit = commandId("loopexit"), kLoopNext = commandId("loopnext"),
                              kLoopEnd = commandId("loopend"), kReturn = commandId("return"),
                              kMessageClose = commandId("msgclose"), kDimText = commandId("dimtext"),
                              kMessageText = commandId("msgtext"), kMessageValue = commandId("msgvalue");

}  // namespace qalen::qvasm
