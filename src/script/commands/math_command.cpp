/*
 * Evaluates only the operands the chosen function reads, then computes and stores the result.
 * OperandEvaluator wraps the evaluator: it turns an absent expression into 0 and keeps a failure
 * flag that stays set once any evaluation fails. runMathCommand checks that flag only after the
 * switch, so a failing first operand still lets the second one be evaluated before the command
 * gives -1.
 */
#include "script/commands/math_command.hpp"

#include "script/result_store.hpp"

namespace qalen::commands {

namespace {

bool isIntegerSelector(std::uint8_t selector) {
    // Any other selector value, including 2 and 4, makes the absolute value evaluate a as a
    // double.
    return selector == 1 || selector == 3;
}

class OperandEvaluator {
  public:
    explicit OperandEvaluator(Evaluator& eval) : eval_(eval) {}

    std::int64_t integer(const ExpressionArgument& arg) {
        // An absent expression never reaches the evaluator, so it cannot set the failure flag.
        if (!arg.expression) return 0;
        std::int64_t value = eval_.evalNumeric(arg.selector, *arg.expression);
        note();
        return value;
    }
    double real(const ExpressionArgument& arg) {
        if (!arg.expression) return 0.0;
        double value = eval_.evalNumericAsDouble(arg.selector, *arg.expression);
        note();
        return value;
    }
    bool failed() const { return failed_; }

  private:
    // The status is read after each evaluation, and the OR keeps an earlier failure even when a
    // later evaluation succeeds.
    void note() { failed_ = failed_ || eval_.status() == EvalStatus::Failed; }

    Evaluator& eval_;
    bool failed_ = false;
};

}  // namespace

int runMathCommand(const MathRequest& request, Evaluator& eval, Variables& vars, MersenneTwister& random) {
    // With no selector present nothing is evaluated and nothing is stored.
    if (!request.function) return 0;
    const MathFunction function = *request.function;
    OperandEvaluator evaluate(eval);
    MathOperands operands;
    // The text is handed through unevaluated; the two text functions below evaluate neither a nor
    // b.
    operands.text = request.text;
    switch (function) {
        case MathFunction::RandomInteger:
            operands.integerA = evaluate.integer(request.a);
            operands.integerB = evaluate.integer(request.b);
            break;
        case MathFunction::Absolute:
            operands.aIsInteger = isIntegerSelector(request.a.selector);
            if (operands.aIsInteger) {
                operands.integerA = evaluate.integer(request.a);
            } else {
                operands.realA = evaluate.real(request.a);
            }
            break;
        case MathFunction::TextCrc32:
        case MathFunction::TextArithmetic:
            break;
        case MathFunction::ArcTangent2:
        case MathFunction::Power:
            operands.realA = evaluate.real(request.a);
            operands.realB = evaluate.real(request.b);
            break;
        default:
            // The single-argument floating functions read only realA, and realB stays 0.
            operands.realA = evaluate.real(request.a);
            break;
    }
    if (evaluate.failed()) return -1;

    MathResult result = computeMathFunction(function, operands, random);
    // The result's alternative chooses the store: for example, an integer-evaluated absolute value
    // or a random draw takes the integer store.
    bool stored = std::holds_alternative<std::int64_t>(result)
                      ? storeIntegerResult(vars, request.target, std::get<std::int64_t>(result))
                      : storeDoubleResult(vars, request.target, std::get<double>(result));
    // A store that reports failure, such as a number into a text element, makes the command give
    // -1.
    return stored ? 0 : -1;
}

}  // namespace qalen::commands
