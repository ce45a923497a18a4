// The definitions qvasm writes for the engine's system variables (numbers below 1000), from the engine's
// table of them (script/system_variable_table.hpp).
//
// A system variable has a slot and a record like any variable, with its kind and dimensions taken from
// qvv.qbn, but the engine computes its value.
#pragma once

#include <cstdint>
#include <vector>

#include "script/variable_record.hpp"

namespace qalen::qvasm {

using ValueKind = qalen::ValueKind;  // Integer, Double or Text here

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
