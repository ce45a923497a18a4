// The system variables (numbers 0..547; higher numbers below 1000 read 0): for each number its value kind,
// how many elements its record is given, who answers it and whether scripts may assign it. The engine takes
// the numbers it reserves for its subsystems from here, and qvasm the definitions it writes into qvv.qbn.
//
// Each record gets enough elements for every subscript the engine gives meaning to (call parameters 1..16,
// the start-up time fields, joystick buttons 32 x 16 ...), so subscripts the engine accepts are never refused
// by the element range check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "script/call_values.hpp"
#include "script/variable_record.hpp"

namespace qalen {

// Who answers a system variable.
inline constexpr std::string_view kAnsweredByMachine = "machine";      // builtin_system_variables
inline constexpr std::string_view kAnsweredByVariables = "variables";  // the variable store (50..52, 70)

struct SystemVariableRange {
    std::uint16_t first;
    std::uint16_t last;
    ValueKind kind;
    std::uint32_t elements;  // 0: a plain variable without dimensions
    std::string_view owner;  // kAnsweredByMachine, kAnsweredByVariables, or the subsystem that defines it
    bool writable;           // scripts may assign it (with the operators its writer takes)
};

// Call parameters and return values are numbered from 1.
inline constexpr std::uint32_t kCallValueElements = kMaxCallValues + 1;

// In ascending order, without overlaps.
inline constexpr SystemVariableRange kSystemVariableRanges[] = {
    {0, 0, ValueKind::Integer, 16, kAnsweredByMachine, false},  // local time and start-up time fields
    {1, 1, ValueKind::Integer, 5, kAnsweredByMachine, false},   // timeGetTime and script timers 1..4
    {2, 2, ValueKind::Integer, 0, kAnsweredByMachine, false},   // OS version code
    {3, 7, ValueKind::Integer, 0, "start-up", false},
    {9, 9, ValueKind::Integer, 0, "start-up", false},
    {10, 10, ValueKind::Double, 0, kAnsweredByMachine, false},  // pi
    {11, 11, ValueKind::Integer, 0, "start-up", false},
    {12, 12, ValueKind::Text, 9, kAnsweredByMachine, false},  // command-line arguments 0..8
    {13, 13, ValueKind::Integer, 0, kAnsweredByMachine, false},
    {14, 14, ValueKind::Text, 8192, "windows", false},  // dropped files
    {15, 15, ValueKind::Integer, 0, "windows", true},
    {48, 49, ValueKind::Integer, 0, kAnsweredByMachine, false},
    {50, 50, ValueKind::Integer, 1, kAnsweredByVariables, true},  // indirect: the subscript is a reference
    {51, 51, ValueKind::Double, 1, kAnsweredByVariables, true},
    {52, 52, ValueKind::Text, 1, kAnsweredByVariables, true},
    {53, 53, ValueKind::Integer, kCallValueElements, kAnsweredByMachine, true},
    {54, 54, ValueKind::Double, kCallValueElements, kAnsweredByMachine, true},
    {55, 55, ValueKind::Text, kCallValueElements, kAnsweredByMachine, false},
    {56, 56, ValueKind::Integer, kCallValueElements, kAnsweredByMachine, false},
    {57, 59, ValueKind::Integer, 0, kAnsweredByMachine, false},
    {60, 60, ValueKind::Integer, kCallValueElements, kAnsweredByMachine, false},
    {61, 61, ValueKind::Double, kCallValueElements, kAnsweredByMachine, false},
    {62, 62, ValueKind::Text, kCallValueElements, kAnsweredByMachine, false},
    {63, 63, ValueKind::Integer, kCallValueElements, kAnsweredByMachine, false},
    {64, 66, ValueKind::Integer, 0, kAnsweredByMachine, false},
    {67, 67, ValueKind::Integer, kCallValueElements, kAnsweredByMachine, false},
    {68, 68, ValueKind::Double, kCallValueElements, kAnsweredByMachine, false},
    {69, 69, ValueKind::Text, kCallValueElements, kAnsweredByMachine, false},
    {70, 70, ValueKind::Integer, 65536, kAnsweredByVariables, false},  // kind of a variable, by number
    {103, 107, ValueKind::Text, 0, "folders", false},
    {108, 111, ValueKind::Integer, 0, kAnsweredByMachine, false},
    {112, 112, ValueKind::Integer, 0, "save data", false},
    {113, 116, ValueKind::Integer, 0, "display", false},
    {117, 120, ValueKind::Integer, 0, "windows", true},  // window events, reset by assignment
    {121, 121, ValueKind::Integer, 0, "settings", false},
    {122, 123, ValueKind::Text, 0, "message text", true},
    {124, 124, ValueKind::Integer, 0, kAnsweredByMachine, false},
    {125, 125, ValueKind::Text, 0, "threads", false},  // current thread name
    {126, 126, ValueKind::Integer, 0, "threads", false},
    {127, 127, ValueKind::Text, 65536, kAnsweredByMachine, false},  // one character by its code
    {128, 128, ValueKind::Text, 0, "layers", true},
    {129, 130, ValueKind::Text, 0, kAnsweredByMachine, false},  // sound root, thread base
    {131, 131, ValueKind::Text, 0, "menus", true},
    {132, 132, ValueKind::Integer, 0, "menus", true},
    {133, 143, ValueKind::Integer, 0, "input", false},    // cursor positions
    {144, 144, ValueKind::Integer, 1024, "input", true},  // key counter by input number
    {145, 146, ValueKind::Integer, 0, "input", true},
    {147, 275, ValueKind::Integer, 0, "input", true},    // key counters by key number
    {276, 279, ValueKind::Integer, 16, "input", true},   // joystick directions
    {280, 280, ValueKind::Integer, 512, "input", true},  // joystick buttons, 32 per joystick
    {281, 409, ValueKind::Integer, 0, "input", true},    // press counts by key number
    {410, 413, ValueKind::Integer, 16, "input", true},
    {414, 414, ValueKind::Integer, 512, "input", true},
    {415, 542, ValueKind::Integer, 0, "input", false},  // input numbers of key numbers
    {543, 546, ValueKind::Integer, 16, "input", false},
    {547, 547, ValueKind::Integer, 512, "input", false},
};

// The range holding a number, or null for a number no one answers (it reads 0 or an empty text).
constexpr const SystemVariableRange* findSystemVariable(std::uint32_t number) {
    for (const SystemVariableRange& range : kSystemVariableRanges)
        if (number >= range.first && number <= range.last) return &range;
    return nullptr;
}

}  // namespace qalen
