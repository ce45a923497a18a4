// The character-animation command (12). The animation players are never available on this platform, so no
// layer ever holds a player: the command prepares its arguments (their checks still apply) and changes
// nothing, as it does for any layer without a player. Games that drive animations run on without them.
#pragma once

namespace qalen {
struct CommandTable;
}

namespace qalen::plugins {

void installAnimationCommand(CommandTable& table);

}  // namespace qalen::plugins
