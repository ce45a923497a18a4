// Restoring decoded variable payloads: every check first (kind, dimensions, sizes), then the values, so a
// refused load leaves the variables as they were.
#pragma once

#include <cstdint>
#include <vector>

#include "save/variable_payload.hpp"
#include "script/variables.hpp"

namespace qalen::save {

struct VariableRestore {
    std::uint32_t number = 0;
    std::int64_t firstElement = 0;
    bool whole = true;  // the whole variable, else from one element on
    DecodedVariable value;
};

struct RestoreCheck {
    int errorCode = 0;              // 0: the restore can be committed
    std::int64_t expectedKind = 0;  // for the kind error
};

// Whether the decoded value fits the variable it goes to.
RestoreCheck checkRestore(const Variables& variables, const VariableRestore& restore);
// Stores the values: numbers from the first element on, as many as the variable holds from there; texts one
// by one (each up to its first NUL).
void commitRestore(Variables& variables, VariableRestore& restore);

}  // namespace qalen::save
