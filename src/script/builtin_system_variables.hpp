// The system variables the script machine answers itself (time, timers, counters, constants, command-line
// arguments, call and thread parameters), and the numbers it reserves for the subsystems that answer the
// rest.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/system_info.hpp"
#include "script/call_values.hpp"
#include "script/system_variables.hpp"

namespace qalen {

// What the built-in system variables read; the engine implements it.
class SystemVariableContext {
  public:
    virtual ~SystemVariableContext() = default;
    virtual platform::LocalDateTime localTime() = 0;
    virtual platform::LocalDateTime startTime() = 0;  // the local time at start-up
    virtual std::uint32_t timeGetTime() = 0;
    virtual std::int64_t scriptTimer(int timer) = 0;  // timer 1..4, in milliseconds
    virtual std::int64_t osVersionCode() = 0;
    virtual std::uint64_t frameCount() = 0;
    virtual std::uint64_t threadPassCount() = 0;
    virtual std::int64_t scriptListValue() = 0;  // the count at offset 12 of the variable-slot file
    // args[0] is the program path, args[1..8] the arguments after it ("" when absent).
    virtual std::span<const std::string> arguments() = 0;
    virtual int argumentCount() = 0;  // arguments after the program path, at most 8
    // The current thread's state; null (read as zeros) when no thread is current.
    virtual CallValues* callParameters() = 0;      // received by the routine now running
    virtual const CallValues* returnValues() = 0;  // stored by the last return into the current frame
    virtual ThreadParameters* threadParameters() = 0;
    virtual std::int64_t innermostLoopCounter() = 0;  // 0 outside counted loops
};

// Installs the readers and writers the script machine provides, and marks the numbers other subsystems will
// define (folders, input, windows, text buffers, thread tree, layer and menu roots, settings) as pending.
// `context` must outlive `table`.
void defineBuiltinSystemVariables(SystemVariables& table, SystemVariableContext& context);

}  // namespace qalen
