// Expressions of numbers only, decoded a second time at load time into a typed form for one arithmetic.
//
// Most expressions in games are counters, array elements and small sums. When an expression holds nothing
// but number literals, the game's own variables read by value (plain or subscripted) and number operations,
// the arithmetic of every operation is known before it runs (integer inside subscripts and in integer
// arithmetic, floating otherwise), so the program carries it in its operation codes: no mode tests, no text
// slots, no stack-limit checks (the largest stack height is known and bounded when the program is built).
//
// Of the system variables, only the machine's call values, return values, their counts and the thread's
// integer parameters (53, 56..60, 63..67) are read here: reading them changes nothing, so a read that the
// general evaluation repeats after a program stopped is harmless.
//
// A program gives the same values and the same variable report as the general evaluator. It does not run the
// rare cases itself: a variable that is not a created integer or double variable, a subscript count or index
// that the general evaluator would report. There it stops and says so (before it has changed anything but
// the report, which the general evaluator then writes again in the same order), and the caller evaluates the
// expression the general way, which reports what it must.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "script/expression.hpp"
#include "script/operator_apply.hpp"

namespace qalen {

enum class NumericOp : std::uint8_t {
    IntegerLiteral,
    DoubleLiteral,
    IntegerVariable,  // element 0 of `variable`, as an integer (a double truncated)
    DoubleVariable,   // element 0 of `variable`, as a double
    IntegerElement,   // the element of `variable` that the `count` indexes on the stack name, as an integer
    DoubleElement,    // the same as a double
    IntegerSystemVariable,  // element 0 of system variable `variable`, as an integer
    DoubleSystemVariable,
    IntegerSystemElement,  // the element of system variable `variable` that `count` indexes name
    DoubleSystemElement,
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder,
    BitAnd,
    BitOr,
    BitXor,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    LogicalAnd,
    LogicalOr,
    Negate,
    DoubleAdd,
    DoubleSubtract,
    DoubleMultiply,
    DoubleDivide,
    DoubleEqual,
    DoubleNotEqual,
    DoubleLess,
    DoubleGreater,
    DoubleLessEqual,
    DoubleGreaterEqual,
    DoubleLogicalAnd,
    DoubleLogicalOr,
    DoubleNegate,
    DropRight,  // an integer-only operation in floating arithmetic: the left operand stays
};

struct NumericInstruction {
    NumericOp op = NumericOp::IntegerLiteral;
    std::uint8_t count = 0;      // subscript count of an element operation
    std::uint16_t variable = 0;  // of a variable or element operation
    union {
        std::int64_t integer = 0;
        double real;
    };
};

// One stack cell of a running program: its type is known from the operation that pushed it.
union NumericCell {
    std::int64_t integer;
    double real;
};

// The system variables a program may read (see above).
constexpr bool readableSystemVariable(std::uint32_t number) {
    return number >= 53 && number <= 67 && number != 54 && number != 55 && number != 61 && number != 62;
}

class NumericProgram {
  public:
    // Stack cells a program may use at most (the general evaluator's limit).
    static constexpr std::uint32_t kMaxHeight = 1024;

    // The program of `expr` in integer (`floating` false) or floating arithmetic; nullopt when the
    // expression holds anything else than the form described above, leaves other than one value, or is
    // empty.
    static std::optional<NumericProgram> build(const CompiledExpression& expr, bool floating);

    const std::vector<NumericInstruction>& code() const { return code_; }
    bool floating() const { return floating_; }
    // True when the last operation pushes a user variable's value, which the report then names.
    bool endsWithVariable() const;
    // The user variable whose element 0 is all the program reads, or 0.
    std::uint32_t onlyVariable() const;

  private:
    std::vector<NumericInstruction> code_;
    bool floating_ = false;
};

// An assignment `target op= value` whose target is a numeric variable or element and whose value is a
// numeric program, with the operator and the arithmetic that its argument records give.
struct FastAssignment {
    NumericProgram target;
    std::uint32_t targetVariable = 0;  // the target's number when it is a plain variable (element 0), else 0
    NumericProgram value;
    AssignOperator op = AssignOperator::Set;
};

}  // namespace qalen
