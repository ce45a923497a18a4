// Storing a command's result into the variable element an argument named.
//
// Commands that answer into a variable take the element from the argument's variable report (the evaluator's
// report, copied when the arguments were prepared). These are the only way they store: a number into an
// integer or double element (doubles into integer elements truncated toward zero), a text into a text
// element; a number into a text element or a text into a number element is error 101140. An element outside
// the variable takes nothing. Each returns false after a reported error.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/variables.hpp"

namespace qalen {

bool storeIntegerResult(Variables& vars, const VariableRef& target, std::int64_t value);
bool storeDoubleResult(Variables& vars, const VariableRef& target, double value);
bool storeTextResult(Variables& vars, const VariableRef& target, std::string_view value);
// Sets the element to 0, 0.0 or an empty text, whatever its kind (the answer for "nothing found").
bool clearResult(Variables& vars, const VariableRef& target);

}  // namespace qalen
