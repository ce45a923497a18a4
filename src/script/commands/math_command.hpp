// The math command's work once its arguments are prepared: evaluates the operands the chosen function needs
// and stores the result into the target element.
#pragma once

#include <optional>
#include <string_view>

#include "script/assignment.hpp"
#include "script/commands/math_functions.hpp"
#include "script/evaluator.hpp"
#include "script/random_generators.hpp"
#include "script/variables.hpp"

namespace qalen::commands {

struct MathRequest {
    VariableRef target;
    std::optional<MathFunction> function;  // chooseMathFunction; none: the command does nothing
    // The value expressions a and b with their evaluator selectors; a null expression (the argument is
    // absent) is 0. The floating functions evaluate them as doubles, the random function as integers, and
    // the absolute value as the kind its selector names (1 and 3 integer, 2 and 4 floating).
    ExpressionArgument a;
    ExpressionArgument b;
    std::string_view text;  // the text operand, empty when absent
};

// 0, or -1 after a reported error (in an operand, or a number stored into a text element).
int runMathCommand(const MathRequest& request, Evaluator& eval, Variables& vars, MersenneTwister& random);

}  // namespace qalen::commands
