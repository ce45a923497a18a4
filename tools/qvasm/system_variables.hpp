// The definitions qvasm writes for the engine's system variables (numbers below 1000).
//
// A system variable has a slot and a record like any variable, with its kind and dimensions taken from
// qvv.qbn, but the engine computes its value. Each gets enough elements for every subscript the engine gives
// meaning to (call parameters 1..16, the start-up time fields, joystick buttons 32 x 16 ...), so subscripts
// the engine accepts are never refused by the element range check.
#pragma once

#include <cstdint>
#include <vector>

namespace qalen::qvasm {

enum class ValueKind : std::uint8_t { Integer = 1, Double = 2, Text = 3 };

struct SystemVariable {
    std::uint16_t number;
    ValueKind kind;
    std::vector<std::uint32_t> dims;  // empty: one element
};

std::vector<SystemVariable> systemVariables();

// Kind of a system variable number (integer for numbers the engine does not define).
ValueKind systemVariableKind(std::uint16_t number);

// The class byte written for system variables: 0, so that no save group (classes 1..4) and no reset selects
// them.
inline constexpr std::uint8_t kSystemVariableClass = 0;

}  // namespace qalen::qvasm
