// The evaluator's run of a numeric program: the typed form of an expression of numbers only.
#include "base/numeric.hpp"
#include "script/evaluator.hpp"

namespace qalen {

namespace {

// The value of one element of a numeric variable in the arithmetic asked for; an element outside the
// variable reads 0, as in the general evaluation.
inline std::int64_t integerValueOf(const VariableRecord& record, std::int64_t element) {
    const bool valid = record.validElement(element);
    const auto e = static_cast<std::size_t>(element);
    if (record.kind == ValueKind::Integer) return valid ? record.integers[e] : 0;
    return numeric::truncateToInt64(valid ? record.doubles[e] : 0.0);
}

inline double doubleValueOf(const VariableRecord& record, std::int64_t element) {
    const bool valid = record.validElement(element);
    const auto e = static_cast<std::size_t>(element);
    if (record.kind == ValueKind::Integer) return static_cast<double>(valid ? record.integers[e] : 0);
    return valid ? record.doubles[e] : 0.0;
}

inline bool numericKind(const VariableRecord& record) {
    return record.kind == ValueKind::Integer || record.kind == ValueKind::Double;
}

}  // namespace

bool Evaluator::runNumeric(const NumericProgram& program, NumericCell& result) {
    // In load mode or while a declaration is evaluated nothing runs here, and false hands the
    // expression back to the general evaluation.
    if (loadMode_ || declaration_) return false;
    // Only the whole flag is cleared here; each variable read below sets number, element and
    // prefix, so after a run report_ describes the last variable the program read.
    report_.whole = false;
    // No push below checks sp against the stack's capacity, so numericStack_ must hold the
    // greatest height of any program run here.
    NumericCell* const base = numericStack_.get();
    NumericCell* sp = base;
    const std::uint32_t slots = vars_.slotCount();

    // The variable (element) an operation reads, or null where the general evaluation must take over: a
    // number without a slot, a variable that is not numeric, a subscript the general evaluation reports.
    auto variable = [&](std::uint32_t number) -> const VariableRecord* {
        // A variable number at or above the slot count has no record, so the general evaluation
        // takes over.
        if (number >= slots) return nullptr;
        // The record from find is dereferenced without a null test, so find must give a record for
        // every number below slots.
        const VariableRecord* record = vars_.find(number);
        return numericKind(*record) ? record : nullptr;
    };
    // Flattens the indexes with the first index most significant: for dims {3, 4} and indexes (2,
    // 1), e becomes 0*3+2 = 2 and then 2*4+1 = 9. Inside a subscript build emits only integer
    // operations, so each index is read from the cell's integer.
    auto element = [&](const VariableRecord& record, const NumericCell* indexes, std::uint32_t count,
                       std::int64_t& e) {
        // A subscript with the wrong number of indexes fails, and the general evaluation reports
        // it.
        if (count != record.dimCount) return false;
        e = 0;
        for (std::uint32_t k = 0; k < count; ++k) {
            // A negative index becomes a huge unsigned value, so the same test rejects it with the
            // ones that are too large.
            const auto index = static_cast<std::uint64_t>(indexes[k].integer);
            if (index >= record.dims[k]) return false;
            e = e * record.dims[k] + static_cast<std::int64_t>(index);
        }
        return true;
    };

    // Each instruction pushes a cell, pops its operands and pushes one result, or rewrites the top
    // cell; build only accepts a program that leaves exactly one cell.
    for (const NumericInstruction& ins : program.code()) {
        switch (ins.op) {
            case NumericOp::IntegerLiteral:
                (sp++)->integer = ins.integer;
                break;
            case NumericOp::DoubleLiteral:
                (sp++)->real = ins.real;
                break;
            // A plain variable reads element 0. The Integer form truncates a Double variable and
            // the Double form widens an Integer one.
            case NumericOp::IntegerVariable:
            case NumericOp::DoubleVariable: {
                const VariableRecord* record = variable(ins.variable);
                if (!record) return false;
                // report_ changes only once the record is known to be numeric, so a failed read
                // leaves it describing the previous variable.
                report_.number = ins.variable;
                report_.element = 0;
                report_.prefix = 0;
                if (ins.op == NumericOp::IntegerVariable)
                    (sp++)->integer = integerValueOf(*record, 0);
                else
                    (sp++)->real = doubleValueOf(*record, 0);
                break;
            }
            case NumericOp::IntegerElement:
            case NumericOp::DoubleElement: {
                const VariableRecord* record = variable(ins.variable);
                if (!record) return false;
                // The indexes are the top count cells; popping them and pushing the value writes
                // the element over the first index.
                sp -= ins.count;
                std::int64_t e = 0;
                // An element outside the dimensions fails here instead of reading 0, so the
                // general evaluation can report the subscript.
                if (!element(*record, sp, ins.count, e)) return false;
                report_.number = ins.variable;
                report_.element = e;
                report_.prefix = 0;
                if (ins.op == NumericOp::IntegerElement)
                    (sp++)->integer = integerValueOf(*record, e);
                else
                    (sp++)->real = doubleValueOf(*record, e);
                break;
            }
            // A readable system variable: an integer one (as the game's definitions give its kind) read
            // through its reader, as the general evaluation reads it.
            case NumericOp::IntegerSystemVariable:
            case NumericOp::DoubleSystemVariable: {
                // A system variable runs here only if it has a slot and its record is of Integer
                // kind; its value always comes from the system reader as an integer, widened for
                // the Double form.
                if (ins.variable >= slots) return false;
                if (vars_.find(ins.variable)->kind != ValueKind::Integer) return false;
                report_.number = ins.variable;
                report_.element = 0;
                report_.prefix = 0;
                const std::int64_t v = vars_.system().readInteger(ins.variable, 0);
                if (ins.op == NumericOp::IntegerSystemVariable)
                    (sp++)->integer = v;
                else
                    (sp++)->real = static_cast<double>(v);
                break;
            }
            case NumericOp::IntegerSystemElement:
            case NumericOp::DoubleSystemElement: {
                if (ins.variable >= slots) return false;
                const VariableRecord& record = *vars_.find(ins.variable);
                if (record.kind != ValueKind::Integer) return false;
                // As with user elements, the value overwrites the first index cell once the
                // indexes are popped.
                sp -= ins.count;
                std::int64_t e = 0;
                if (!element(record, sp, ins.count, e)) return false;
                report_.number = ins.variable;
                report_.element = e;
                report_.prefix = 0;
                // The flattened element number is what the system reader receives, so its layout
                // follows the record's dims.
                const std::int64_t v = vars_.system().readInteger(ins.variable, e);
                if (ins.op == NumericOp::IntegerSystemElement)
                    (sp++)->integer = v;
                else
                    (sp++)->real = static_cast<double>(v);
                break;
            }

// The binary operations pop the right operand and replace the left one with the result.
#define QALEN_INTEGER_BINARY(expression)                          \
    {                                                             \
        --sp;                                                     \
        const std::int64_t a = sp[-1].integer, b = sp[0].integer; \
        sp[-1].integer = (expression);                            \
        break;                                                    \
    }
#define QALEN_DOUBLE_BINARY(expression)               \
    {                                                 \
        --sp;                                         \
        const double a = sp[-1].real, b = sp[0].real; \
        sp[-1].real = (expression);                   \
        break;                                        \
    }
            // Add, subtract, multiply and negate go through the numeric wrapping helpers; the
            // comparisons and logical operations push 1 or 0.
            case NumericOp::Add:
                QALEN_INTEGER_BINARY(numeric::wrappingAdd(a, b))
            case NumericOp::Subtract:
                QALEN_INTEGER_BINARY(numeric::wrappingSub(a, b))
            case NumericOp::Multiply:
                QALEN_INTEGER_BINARY(numeric::wrappingMul(a, b))
            case NumericOp::Divide:
                // Where divideInteger or remainderInteger gives no value, the result is 0 and the
                // run goes on instead of failing.
                QALEN_INTEGER_BINARY(numeric::divideInteger(a, b).value_or(0))
            case NumericOp::Remainder:
                QALEN_INTEGER_BINARY(numeric::remainderInteger(a, b).value_or(0))
            case NumericOp::BitAnd:
                QALEN_INTEGER_BINARY(a & b)
            case NumericOp::BitOr:
                QALEN_INTEGER_BINARY(a | b)
            case NumericOp::BitXor:
                QALEN_INTEGER_BINARY(a ^ b)
            case NumericOp::Equal:
                QALEN_INTEGER_BINARY(a == b ? 1 : 0)
            case NumericOp::NotEqual:
                QALEN_INTEGER_BINARY(a != b ? 1 : 0)
            case NumericOp::Less:
                QALEN_INTEGER_BINARY(a < b ? 1 : 0)
            case NumericOp::Greater:
                QALEN_INTEGER_BINARY(a > b ? 1 : 0)
            case NumericOp::LessEqual:
                QALEN_INTEGER_BINARY(a <= b ? 1 : 0)
            case NumericOp::GreaterEqual:
                QALEN_INTEGER_BINARY(a >= b ? 1 : 0)
            case NumericOp::LogicalAnd:
                // Both operands are already on the stack, so the logical operations never skip
                // evaluating either side.
                QALEN_INTEGER_BINARY(a != 0 && b != 0 ? 1 : 0)
            case NumericOp::LogicalOr:
                QALEN_INTEGER_BINARY(a != 0 || b != 0 ? 1 : 0)
            case NumericOp::DoubleAdd:
                QALEN_DOUBLE_BINARY(a + b)
            case NumericOp::DoubleSubtract:
                QALEN_DOUBLE_BINARY(a - b)
            case NumericOp::DoubleMultiply:
                QALEN_DOUBLE_BINARY(a * b)
            case NumericOp::DoubleDivide:
                // An empty result from divideDouble becomes 0.0, in the same way as the integer
                // division.
                QALEN_DOUBLE_BINARY(numeric::divideDouble(a, b).value_or(0.0))
            case NumericOp::DoubleEqual:
                // In a floating program a comparison pushes 1.0 or 0.0, so truth values stay
                // doubles.
                QALEN_DOUBLE_BINARY(a == b ? 1.0 : 0.0)
            case NumericOp::DoubleNotEqual:
                QALEN_DOUBLE_BINARY(a != b ? 1.0 : 0.0)
            case NumericOp::DoubleLess:
                QALEN_DOUBLE_BINARY(a < b ? 1.0 : 0.0)
            case NumericOp::DoubleGreater:
                QALEN_DOUBLE_BINARY(a > b ? 1.0 : 0.0)
            case NumericOp::DoubleLessEqual:
                QALEN_DOUBLE_BINARY(a <= b ? 1.0 : 0.0)
            case NumericOp::DoubleGreaterEqual:
                QALEN_DOUBLE_BINARY(a >= b ? 1.0 : 0.0)
            case NumericOp::DoubleLogicalAnd:
                QALEN_DOUBLE_BINARY(a != 0.0 && b != 0.0 ? 1.0 : 0.0)
            case NumericOp::DoubleLogicalOr:
                QALEN_DOUBLE_BINARY(a != 0.0 || b != 0.0 ? 1.0 : 0.0)
#undef QALEN_INTEGER_BINARY
#undef QALEN_DOUBLE_BINARY
            case NumericOp::DropRight:
                --sp;
                break;
            case NumericOp::Negate:
                sp[-1].integer = numeric::wrappingNeg(sp[-1].integer);
                break;
            case NumericOp::DoubleNegate:
                sp[-1].real = -sp[-1].real;
                break;
        }
    }
    // What the general evaluation leaves: the result in slot 0, the other number of the slot cleared.
    result = base[0];
    // The slot gets the result in the member matching the program's kind and 0 in the other; the
    // third member is 0 in both cases.
    stack_[0] = program.floating() ? Slot{0, result.real, 0} : Slot{result.integer, 0.0, 0};
    // A successful run ends with status Ok, as a completed general evaluation would.
    status_ = EvalStatus::Ok;
    return true;
}

}  // namespace qalen
