// Command handlers and the command table they are dispatched through.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qalen {

class ScriptMachine;

// A command handler: 0 = go on with the next instruction in this pass; any other value (only its low byte is
// tested) ends the thread's run for this pass. The current thread and instruction are reached through the
// script machine, and the rest of the engine through the machine's host and services.
using CommandHandler = int (*)(ScriptMachine&);

// One slot per command id. Slots without a handler, and ids beyond the table, dispatch to `unknown`.
struct CommandTable {
    static constexpr std::size_t kSlots = 121;

    std::array<CommandHandler, kSlots> slots{};
    CommandHandler unknown = nullptr;

    CommandHandler handlerFor(std::uint32_t id) const {
        CommandHandler handler = id < kSlots ? slots[id] : nullptr;
        return handler ? handler : unknown;
    }
};

}  // namespace qalen
