/*
 * Reports the nesting-too-deep error for a command, giving its name and the frame depth limit.
 */
#include "script/commands/flow_support.hpp"

#include "base/error_codes.hpp"

#include <algorithm>

namespace qalen::flow {

int tooDeep(ScriptMachine& m, std::uint8_t id) {
    const std::string name = m.commandName(id);
    return m.fail(error_code::kNestingTooDeep, {name, name, std::int64_t{kMaxFrameDepth}});
}

}  // namespace qalen::flow
