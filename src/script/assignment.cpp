/*
 * Carries out the declaration and assignment commands on the variables through the evaluator.
 * assign evaluates the target only to learn from the evaluator's report which variable and element
 * it names. It then sends user variables to assignUser, system variables to assignSystem and the
 * indirect ones to assignIndirect, which resolves the reference and reuses assignUser. assignFast
 * runs the load-time numeric programs and returns nullopt, before writing anything, whenever the
 * general way is needed. text_ and result_ are scratch texts shared by every call.
 */
#include "script/assignment.hpp"

#include "base/error_codes.hpp"
#include "base/numeric.hpp"
#include "script/operator_apply.hpp"

namespace qalen {

// Reports with the stop flag and no message arguments, and gives -1 so a caller can return it
// directly.
int Assignments::error(int code) {
    vars_.errors().report(code, {}, true);
    return -1;
}

// out takes the evaluated value even when the evaluation failed, so callers test the returned flag
// first.
bool Assignments::integerValue(const ExpressionArgument& value, std::int64_t& out) {
    out = eval_.evalNumeric(value.selector, *value.expression);
    return eval_.status() != EvalStatus::Failed;
}

bool Assignments::doubleValue(const ExpressionArgument& value, double& out) {
    out = eval_.evalNumericAsDouble(value.selector, *value.expression);
    return eval_.status() != EvalStatus::Failed;
}

bool Assignments::textValue(const ExpressionArgument& value) {
    text_.clear();
    eval_.evalTextBySelector(value.selector, text_, *value.expression);
    return eval_.status() != EvalStatus::Failed;
}

// A failed declaration evaluation or a refused define gives -1 without a report here. Text values
// use the standard text evaluator, not the one their selector names.
int Assignments::declare(ValueKind kind, const CompiledExpression& shape, const ExpressionArgument& value) {
    Evaluator::Declaration d = eval_.evalDeclaration(shape);
    if (!d.ok) return -1;
    bool ok = false;
    switch (kind) {
        case ValueKind::Integer: {
            std::int64_t v = 0;
            if (!integerValue(value, v)) return -1;
            ok = vars_.defineInteger(d.number, d.dimCount, d.dims, v);
            break;
        }
        case ValueKind::Double: {
            double v = 0.0;
            if (!doubleValue(value, v)) return -1;
            ok = vars_.defineDouble(d.number, d.dimCount, d.dims, v);
            break;
        }
        case ValueKind::Text:
            text_.clear();
            eval_.evalText(text_, *value.expression);
            if (eval_.status() == EvalStatus::Failed) return -1;
            ok = vars_.defineText(d.number, d.dimCount, d.dims, text_);
            break;
        case ValueKind::Undefined:
            return error(error_code::kWrongKind);
    }
    return ok ? 0 : -1;
}

int Assignments::assign(const ExpressionArgument& target, std::uint8_t operatorByte,
                        const ExpressionArgument& value) {
    // Only the report matters here; the numeric value of the target is discarded.
    eval_.evalNumeric(target.selector, *target.expression);
    if (eval_.status() == EvalStatus::Failed) return -1;
    const VariableRef ref = eval_.report();
    VariableRecord* record = vars_.find(ref.number);
    if (!record) return error(error_code::kVariableNotCreated);
    // An operator byte outside 0..8 gives no operator. Only a whole user variable does without
    // one, since it ignores the operator.
    std::optional<AssignOperator> op = assignOperatorFromByte(operatorByte);
    if (ref.number < kFirstUserVariable) {
        if (isIndirectSystemVariable(ref.number)) return assignIndirect(ref, op, value);
        return assignSystem(*record, ref, op, value);
    }
    return assignUser(*record, ref, op, value);
}

std::optional<int> Assignments::assignFast(const FastAssignment& a) {
    NumericCell value{};
    VariableRecord* record = nullptr;
    std::int64_t element = 0;
    // The target is a plain variable, so element 0 is written, and only an integer or double
    // variable stays on this way.
    if (a.targetVariable != 0) {
        // A plain variable as the target: evaluating it would only name it.
        record = vars_.find(a.targetVariable);
        if (!record || (record->kind != ValueKind::Integer && record->kind != ValueKind::Double))
            return std::nullopt;
        if (!eval_.runNumericAfterTarget(a.targetVariable, a.value, value)) return std::nullopt;
    } else {
        NumericCell target{};
        if (!eval_.runNumeric(a.target, target)) return std::nullopt;
        // The target program ends with the target's element, so the report names it; it is a numeric user
        // variable, or the program would have stopped.
        record = vars_.find(eval_.report().number);
        element = eval_.report().element;
        if (!eval_.runNumeric(a.value, value)) return std::nullopt;
    }
    // An element outside the variable still counts as done once the value was evaluated, as the
    // general way also stores nothing there.
    const bool valid = record->validElement(element);
    const auto e = static_cast<std::size_t>(element);
    if (record->kind == ValueKind::Integer) {
        // A floating value is truncated for an integer element, e.g. 3.9 is stored as 3 with `=`.
        const std::int64_t v = a.value.floating() ? numeric::truncateToInt64(value.real) : value.integer;
        if (!valid) return 0;
        // When applyOperator gives no result, the element keeps its old value.
        if (auto r = applyOperator(a.op, record->integers[e], v)) record->integers[e] = *r;
        return 0;
    }
    const double v = a.value.floating() ? value.real : static_cast<double>(value.integer);
    if (!valid) return 0;
    if (auto r = applyOperator(a.op, record->doubles[e], v)) record->doubles[e] = *r;
    return 0;
}

int Assignments::assignUser(VariableRecord& record, const VariableRef& ref, std::optional<AssignOperator> op,
                            const ExpressionArgument& value) {
    if (ref.whole) {
        switch (record.kind) {
            case ValueKind::Integer: {
                std::int64_t v = 0;
                if (!integerValue(value, v)) return -1;
                return vars_.setAllInteger(ref.number, v) ? 0 : -1;
            }
            case ValueKind::Double: {
                double v = 0.0;
                if (!doubleValue(value, v)) return -1;
                return vars_.setAllDouble(ref.number, v) ? 0 : -1;
            }
            case ValueKind::Text:
                if (!textValue(value)) return -1;
                return vars_.setAllText(ref.number, text_) ? 0 : -1;
            case ValueKind::Undefined:
                return error(error_code::kWrongKind);
        }
    }
    if (!op) return error(error_code::kWrongKind);
    bool valid = record.validElement(ref.element);
    auto e = static_cast<std::size_t>(ref.element);
    switch (record.kind) {
        case ValueKind::Integer: {
            std::int64_t v = 0;
            // The value is evaluated before the element is checked, so its errors are reported
            // even for an element outside the variable.
            if (!integerValue(value, v)) return -1;
            if (!valid) return 0;
            if (auto r = applyOperator(*op, record.integers[e], v)) record.integers[e] = *r;
            return 0;
        }
        case ValueKind::Double: {
            double v = 0.0;
            if (!doubleValue(value, v)) return -1;
            if (!valid) return 0;
            if (auto r = applyOperator(*op, record.doubles[e], v)) record.doubles[e] = *r;
            return 0;
        }
        case ValueKind::Text: {
            if (!textValue(value)) return -1;
            if (*op == AssignOperator::Set) {  // the value itself, without a copy through result_
                if (valid) record.texts[e].assign(untilNul(text_));
                return 0;
            }
            // An element outside the variable still runs the operator on an empty text, so an
            // unsupported operator is reported just as it is for a valid element.
            std::string_view current = valid ? std::string_view(record.texts[e]) : std::string_view();
            TextOperatorResult r = applyTextOperator(*op, current, text_, result_);
            if (r == TextOperatorResult::Unsupported) return error(error_code::kWrongKind);
            if (r == TextOperatorResult::Changed && valid) record.texts[e].assign(untilNul(result_));
            return 0;
        }
        case ValueKind::Undefined:
            break;
    }
    return error(error_code::kWrongKind);
}

int Assignments::assignSystem(const VariableRecord& record, const VariableRef& ref,
                              std::optional<AssignOperator> op, const ExpressionArgument& value) {
    const SystemVariables& system = vars_.system();
    const std::uint32_t n = ref.number;
    const std::int64_t e = ref.element;
    switch (record.kind) {
        case ValueKind::Integer: {
            // The writer is looked up for the operator before the value is evaluated, so a
            // read-only variable is reported without evaluating anything.
            const SystemVariables::IntegerWriter* w = op ? system.integerWriter(n, *op) : nullptr;
            if (!w) return error(error_code::kReadOnlySystemVariable);
            std::int64_t v = 0;
            if (!integerValue(value, v)) return -1;
            // The current value is read, combined by the operator and handed to the writer
            // together with the element.
            if (auto r = applyOperator(*op, system.readInteger(n, e), v)) (*w)(e, *r);
            return 0;
        }
        case ValueKind::Double: {
            // A double system variable that is not writable ignores the assignment.
            const SystemVariables::DoubleWriter* w = op ? system.doubleWriter(n, *op) : nullptr;
            if (!w) return 0;
            double v = 0.0;
            if (!doubleValue(value, v)) return -1;
            if (auto r = applyOperator(*op, system.readDouble(n, e), v)) (*w)(e, *r);
            return 0;
        }
        case ValueKind::Text: {
            // A text system variable without a `=` writer is read-only. One that has it but lacks
            // the given operator's writer gives the wrong-kind error.
            if (!system.textWriter(n, AssignOperator::Set)) return error(error_code::kReadOnlySystemVariable);
            const SystemVariables::TextWriter* w = op ? system.textWriter(n, *op) : nullptr;
            if (!w) return error(error_code::kWrongKind);
            if (!textValue(value)) return -1;
            // current is a string of its own holding the element's text for the operator.
            std::string current(vars_.readText(n, e));
            if (applyTextOperator(*op, current, text_, result_) == TextOperatorResult::Changed)
                (*w)(e, result_);
            return 0;
        }
        case ValueKind::Undefined:
            break;
    }
    return error(error_code::kReadOnlySystemVariable);
}

int Assignments::assignIndirect(const VariableRef& ref, std::optional<AssignOperator> op,
                                const ExpressionArgument& value) {
    // kIndirectKind refuses every assignment as read-only.
    if (ref.number == kIndirectKind) return error(error_code::kReadOnlySystemVariable);
    DecodedReference decoded;
    VariableRecord* target = vars_.indirectTarget(ref.number, ref.element, decoded, true);
    // A failed resolution gives -1 without a report here.
    if (!target) return -1;
    // The resolved element is never whole, so assignUser takes the element path with its operator
    // rules.
    VariableRef element{static_cast<std::uint32_t>(decoded.number), decoded.element, 0, false};
    // 51 always stores its value as it is.
    if (ref.number == kIndirectDouble) op = AssignOperator::Set;
    return assignUser(*target, element, op, value);
}

}  // namespace qalen
