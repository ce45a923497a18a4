/*
 * Translates a decoded expression into a typed program of numbers only, or refuses it so the
 * general evaluation handles it. build walks the instructions, tracking the stack height the
 * general evaluator would reach, including one placeholder slot for each open subscript, and
 * rejects texts, prefixed references, unreadable system variables, underflow, an unbalanced result
 * and a height above kMaxHeight. In a floating program only the operations outside subscripts use
 * doubles, so indexes are always integers. endsWithVariable and onlyVariable inspect the built
 * code afterwards.
 */
#include "script/numeric_program.hpp"

#include "base/numeric.hpp"
#include "script/system_variables.hpp"

namespace qalen {

namespace {

// Called only after isBinary has accepted the operation, so the default case is reached by
// LogicalOr alone.
NumericOp integerOperation(ExprOp op) {
    switch (op) {
        case ExprOp::Add:
            return NumericOp::Add;
        case ExprOp::Subtract:
            return NumericOp::Subtract;
        case ExprOp::Multiply:
            return NumericOp::Multiply;
        case ExprOp::Divide:
            return NumericOp::Divide;
        case ExprOp::Remainder:
            return NumericOp::Remainder;
        case ExprOp::BitAnd:
            return NumericOp::BitAnd;
        case ExprOp::BitOr:
            return NumericOp::BitOr;
        case ExprOp::BitXor:
            return NumericOp::BitXor;
        case ExprOp::Equal:
            return NumericOp::Equal;
        case ExprOp::NotEqual:
            return NumericOp::NotEqual;
        case ExprOp::Less:
            return NumericOp::Less;
        case ExprOp::Greater:
            return NumericOp::Greater;
        case ExprOp::LessEqual:
            return NumericOp::LessEqual;
        case ExprOp::GreaterEqual:
            return NumericOp::GreaterEqual;
        case ExprOp::LogicalAnd:
            return NumericOp::LogicalAnd;
        default:
            return NumericOp::LogicalOr;
    }
}

// Called only for binary operations; remainder and the three bit operations, which have no
// floating form, fall to DropRight, which keeps the left operand when run.
NumericOp floatingOperation(ExprOp op) {
    switch (op) {
        case ExprOp::Add:
            return NumericOp::DoubleAdd;
        case ExprOp::Subtract:
            return NumericOp::DoubleSubtract;
        case ExprOp::Multiply:
            return NumericOp::DoubleMultiply;
        case ExprOp::Divide:
            return NumericOp::DoubleDivide;
        case ExprOp::Equal:
            return NumericOp::DoubleEqual;
        case ExprOp::NotEqual:
            return NumericOp::DoubleNotEqual;
        case ExprOp::Less:
            return NumericOp::DoubleLess;
        case ExprOp::Greater:
            return NumericOp::DoubleGreater;
        case ExprOp::LessEqual:
            return NumericOp::DoubleLessEqual;
        case ExprOp::GreaterEqual:
            return NumericOp::DoubleGreaterEqual;
        case ExprOp::LogicalAnd:
            return NumericOp::DoubleLogicalAnd;
        case ExprOp::LogicalOr:
            return NumericOp::DoubleLogicalOr;
        default:
            return NumericOp::DropRight;  // remainder and the bit operations take no part in floating
                                          // arithmetic
    }
}

// The sixteen operations that pop two operands and push one.
bool isBinary(ExprOp op) {
    switch (op) {
        case ExprOp::Add:
        case ExprOp::Subtract:
        case ExprOp::Multiply:
        case ExprOp::Divide:
        case ExprOp::Remainder:
        case ExprOp::BitAnd:
        case ExprOp::BitOr:
        case ExprOp::BitXor:
        case ExprOp::Equal:
        case ExprOp::NotEqual:
        case ExprOp::Less:
        case ExprOp::Greater:
        case ExprOp::LessEqual:
        case ExprOp::GreaterEqual:
        case ExprOp::LogicalAnd:
        case ExprOp::LogicalOr:
            return true;
        default:
            return false;
    }
}

// A subscript being built: the stack height of its placeholder and the variable it subscripts.
struct OpenSubscript {
    // The height before the subscript began, which is also the stack position the element's value
    // takes.
    std::uint32_t placeholder;
    std::uint16_t variable;
};

}  // namespace

// True when the last instruction reads a user variable, plain or subscripted; a system variable
// read does not count.
bool NumericProgram::endsWithVariable() const {
    if (code_.empty()) return false;
    const NumericOp last = code_.back().op;
    return last == NumericOp::IntegerVariable || last == NumericOp::DoubleVariable ||
           last == NumericOp::IntegerElement || last == NumericOp::DoubleElement;
}

// The number of the user variable when the whole program is one plain read of it; an element read,
// a system read or a longer program gives 0.
std::uint32_t NumericProgram::onlyVariable() const {
    if (code_.size() != 1) return 0;
    const NumericOp op = code_[0].op;
    return op == NumericOp::IntegerVariable || op == NumericOp::DoubleVariable ? code_[0].variable : 0;
}

std::optional<NumericProgram> NumericProgram::build(const CompiledExpression& expr, bool floating) {
    NumericProgram program;
    program.floating_ = floating;
    std::vector<OpenSubscript> open;
    // The height the general evaluator's stack would have, counting each subscript's placeholder.
    std::uint32_t height = 0;
    // No operation may reach below the innermost placeholder: the general evaluator would take it for an
    // operand and report the subscript as malformed.
    auto floor = [&] { return open.empty() ? 0u : open.back().placeholder + 1; };
    auto emit = [&](NumericOp op) -> NumericInstruction& {
        program.code_.emplace_back();
        program.code_.back().op = op;
        return program.code_.back();
    };
    // The height is raised before the test, so a push that would pass kMaxHeight fails the build.
    auto grow = [&] { return ++height <= kMaxHeight; };

    for (const ExprInstruction& ins : expr.code()) {
        // Floating arithmetic applies only at the top level; inside any subscript every value and
        // operation is integer.
        const bool fl = floating && open.empty();
        switch (ins.op) {
            case ExprOp::PushInteger:
                if (fl)
                    emit(NumericOp::DoubleLiteral).real = static_cast<double>(ins.integer);
                else
                    emit(NumericOp::IntegerLiteral).integer = ins.integer;
                if (!grow()) return std::nullopt;
                break;
            // A double literal in integer context is truncated once, at build time.
            case ExprOp::PushDouble:
                if (fl)
                    emit(NumericOp::DoubleLiteral).real = ins.real;
                else
                    emit(NumericOp::IntegerLiteral).integer = numeric::truncateToInt64(ins.real);
                if (!grow()) return std::nullopt;
                break;
            case ExprOp::PushVariable:
                // A reference with a backquote or '#' prefix is never typed here.
                if (ins.prefix != 0) return std::nullopt;
                if (ins.variable >= kFirstUserVariable)
                    emit(fl ? NumericOp::DoubleVariable : NumericOp::IntegerVariable).variable = ins.variable;
                else if (readableSystemVariable(ins.variable))
                    emit(fl ? NumericOp::DoubleSystemVariable : NumericOp::IntegerSystemVariable).variable =
                        ins.variable;
                else
                    return std::nullopt;
                if (!grow()) return std::nullopt;
                break;
            // No instruction is emitted for the opening; only its placeholder is counted. The
            // element instruction that closes it later writes its value at that position.
            case ExprOp::BeginSubscript:
                if (ins.prefix != 0) return std::nullopt;
                if (ins.variable < kFirstUserVariable && !readableSystemVariable(ins.variable))
                    return std::nullopt;
                open.push_back({height, ins.variable});
                if (!grow()) return std::nullopt;
                break;
            case ExprOp::EndSubscript: {
                if (open.empty()) return std::nullopt;
                const OpenSubscript level = open.back();
                open.pop_back();
                // The values above the placeholder: a placeholder at 2 raises the height to 3, and
                // two indexes raise it to 5, so count is 5-2-1 = 2.
                const std::uint32_t count = height - level.placeholder - 1;
                // The count has to fit the element instruction's one-byte field.
                if (count > 255) return std::nullopt;
                // Tested after the pop, so an element read at the top level of a floating program
                // gives a double although its indexes are integers.
                const bool elementFloating = floating && open.empty();
                const bool user = level.variable >= kFirstUserVariable;
                NumericInstruction& element =
                    emit(user ? (elementFloating ? NumericOp::DoubleElement : NumericOp::IntegerElement)
                              : (elementFloating ? NumericOp::DoubleSystemElement
                                                 : NumericOp::IntegerSystemElement));
                element.variable = level.variable;
                element.count = static_cast<std::uint8_t>(count);
                // The indexes and the placeholder collapse into the one element value.
                height = level.placeholder + 1;
                break;
            }
            // A separator emits nothing; only the height it leaves counts toward the index count.
            case ExprOp::Separator:
                break;
            case ExprOp::TextToNumber:
                // Leaves a number as it is; there are no texts here.
                if (height < floor() + 1) return std::nullopt;
                break;
            case ExprOp::Negate:
                if (height < floor() + 1) return std::nullopt;
                emit(fl ? NumericOp::DoubleNegate : NumericOp::Negate);
                break;
            default:
                // Anything neither binary nor handled above, such as a text literal, a
                // whole-variable push or an Unknown or Malformed instruction, rejects the
                // expression.
                if (!isBinary(ins.op) || height < floor() + 2) return std::nullopt;
                emit(fl ? floatingOperation(ins.op) : integerOperation(ins.op));
                --height;
                break;
        }
    }
    // Rejects an unclosed subscript, a leftover operand and an empty expression, since the height
    // must be exactly 1.
    if (!open.empty() || height != 1) return std::nullopt;
    return program;
}

}  // namespace qalen
