// The work of the declaration commands (double, integer and text arrays) and of the assignment command, once
// their arguments are prepared. Both take their expressions unevaluated, because what they evaluate depends
// on the variable they name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "script/evaluator.hpp"
#include "script/variables.hpp"

namespace qalen {

// An argument whose expression the command evaluates itself, with its record's evaluator selector.
struct ExpressionArgument {
    const CompiledExpression* expression = nullptr;
    std::uint8_t selector = 1;
};

class Assignments {
  public:
    Assignments(Evaluator& evaluator, Variables& variables) : eval_(evaluator), vars_(variables) {}

    // Declares a variable: `shape` is evaluated in declaration mode (it names the variable; the values after
    // the name become the dimensions, none making a single element), then the value is evaluated (integer:
    // the numeric evaluator of its selector; double: the double evaluator of its selector; text: the standard
    // text evaluator) and every element set to it. Returns 0, or -1 after a reported error.
    int declare(ValueKind kind, const CompiledExpression& shape, const ExpressionArgument& value);

    // Assigns to the variable, element or whole array that the target expression names (the evaluator's
    // report), with the operator byte 0..8 (`=` `+=` `-=` `*=` `/=` `%=` `&=` `|=` `^=`):
    //  - a whole user variable is filled with the value of its kind (the operator is not used);
    //  - one integer, double or text element takes the operator by the rules of its kind (an element outside
    //  the
    //    variable takes nothing; texts only `=` and `+=`, else 101140);
    //  - system variables take assignments only where they are writable (101150 otherwise, ignored for double
    //    ones); 50, 51 and 52 write through their reference (51 always as `=`).
    // Returns 0, or -1 after a reported error.
    int assign(const ExpressionArgument& target, std::uint8_t operatorByte, const ExpressionArgument& value);

    // The same assignment decoded at load time: 0 when done, nullopt when it must take the general way
    // (nothing was assigned then; the general way evaluates both expressions again and reports what it must).
    std::optional<int> assignFast(const FastAssignment& assignment);

  private:
    int assignUser(VariableRecord& record, const VariableRef& ref, std::optional<AssignOperator> op,
                   const ExpressionArgument& value);
    int assignSystem(const VariableRecord& record, const VariableRef& ref, std::optional<AssignOperator> op,
                     const ExpressionArgument& value);
    int assignIndirect(const VariableRef& ref, std::optional<AssignOperator> op,
                       const ExpressionArgument& value);
    // Each evaluates the value; false when that reported an error.
    bool integerValue(const ExpressionArgument& value, std::int64_t& out);
    bool doubleValue(const ExpressionArgument& value, double& out);
    bool textValue(const ExpressionArgument& value);
    int error(int code);

    Evaluator& eval_;
    Variables& vars_;
    std::string text_;    // the evaluated text value
    std::string result_;  // a text element's new contents
};

}  // namespace qalen
