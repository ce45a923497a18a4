// The switches command: each given argument id n (3..123) stores the low byte of its value into the switch
// of command n - 2.
#include "script/arguments.hpp"
#include "script/command_rows.hpp"
#include "script/commands/machine_commands.hpp"
#include "script/script_machine.hpp"

namespace qalen {

int commandSwitches(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    constexpr std::uint8_t kFirst = argumentId("switches", "cmd1");
    for (std::uint32_t id = kFirst; id < kFirst + 121; ++id)
        if (m.args.has(id))
            m.commandSwitches[id - 2] = static_cast<std::uint8_t>(m.args.integer(m.args.position(id)) & 0xFF);
    return 0;
}

}  // namespace qalen
