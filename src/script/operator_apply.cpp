/*
 * Turns an operator byte into an assignment operator and applies that operator to integer, double
 * and text values. The integer overload does the arithmetic; the double overload sends remainder
 * and bitwise operators through it on truncated values. The two argument forms reuse the integer
 * overload, allow only set through divide, and keep the current value whenever it gives nullopt.
 * The ranged form then clamps the result.
 */
#include "script/operator_apply.hpp"

#include <algorithm>

#include "base/numeric.hpp"
#include "script/variable_record.hpp"

namespace qalen {

// Bytes 0..8 map straight onto the enumerators in order, so any byte above BitXor's value is
// refused.
std::optional<AssignOperator> assignOperatorFromByte(std::uint8_t byte) {
    if (byte > static_cast<std::uint8_t>(AssignOperator::BitXor)) return std::nullopt;
    return static_cast<AssignOperator>(byte);
}

std::optional<std::int64_t> applyOperator(AssignOperator op, std::int64_t current, std::int64_t value) {
    switch (op) {
        case AssignOperator::Set:
            return value;
        case AssignOperator::Add:
            return numeric::wrappingAdd(current, value);
        case AssignOperator::Subtract:
            return numeric::wrappingSub(current, value);
        case AssignOperator::Multiply:
            return numeric::wrappingMul(current, value);
        case AssignOperator::Divide:
            // Division and remainder are the only cases that can give nullopt here, and only for a
            // zero divisor; the wrapping helpers cover the INT64_MIN by -1 case.
            return numeric::divideInteger(current, value);
        case AssignOperator::Remainder:
            return numeric::remainderInteger(current, value);
        case AssignOperator::BitAnd:
            return current & value;
        case AssignOperator::BitOr:
            return current | value;
        case AssignOperator::BitXor:
            return current ^ value;
    }
    // Reached only for a value outside the enumerators, which a cast from a raw byte could
    // produce.
    return std::nullopt;
}

std::optional<double> applyOperator(AssignOperator op, double current, double value) {
    switch (op) {
        case AssignOperator::Set:
            return value;
        case AssignOperator::Add:
            return current + value;
        case AssignOperator::Subtract:
            return current - value;
        case AssignOperator::Multiply:
            return current * value;
        case AssignOperator::Divide:
            // A zero divisor, whether 0.0 or -0.0, gives nullopt, so the element keeps its value.
            return numeric::divideDouble(current, value);
        case AssignOperator::Remainder:
        case AssignOperator::BitAnd:
        case AssignOperator::BitOr:
        case AssignOperator::BitXor: {
            // Both sides truncate toward zero first: 7.9 %= 2.5 becomes 7 % 2 = 1, giving 1.0. A
            // divisor of 0.4 truncates to 0, so the result is nullopt.
            std::optional<std::int64_t> r =
                applyOperator(op, numeric::truncateToInt64(current), numeric::truncateToInt64(value));
            if (!r) return std::nullopt;
            return static_cast<double>(*r);
        }
    }
    return std::nullopt;
}

TextOperatorResult applyTextOperator(AssignOperator op, std::string_view current, std::string_view value,
                                     std::string& out) {
    if (op == AssignOperator::Set) {
        out.assign(value);
        return TextOperatorResult::Changed;
    }
    if (op != AssignOperator::Add) return TextOperatorResult::Unsupported;
    // An append that would pass the length limit returns Unchanged and leaves `out` as it was.
    if (current.size() + value.size() > kMaxTextLength) return TextOperatorResult::Unchanged;
    out.assign(current);
    out.append(value);
    return TextOperatorResult::Changed;
}

std::int64_t applyArgumentOperator(std::uint8_t operatorByte, std::int64_t current, std::int64_t value) {
    const std::optional<AssignOperator> op = assignOperatorFromByte(operatorByte);
    // Operators 5..8 and bytes above 8 leave the property as it is, and so does a division by zero
    // through value_or.
    if (!op || *op > AssignOperator::Divide) return current;
    return applyOperator(*op, current, value).value_or(current);
}

std::int64_t applyArgumentWithin(std::uint8_t operatorByte, std::int64_t current, std::int64_t value,
                                 std::int64_t lo, std::int64_t hi) {
    const std::optional<AssignOperator> op = assignOperatorFromByte(operatorByte);
    if (!op || *op > AssignOperator::Divide) return current;
    const std::int64_t result = applyOperator(*op, current, value).value_or(current);
    // With lo 0 and hi 100, 90 += 20 gives 110, which becomes 100, and 60 *= 2 gives 120, which
    // becomes 100. Add only caps from above and subtract only from below. std::clamp needs lo <=
    // hi.
    switch (*op) {
        case AssignOperator::Set:
            return result;
        case AssignOperator::Add:
            return std::min(result, hi);
        case AssignOperator::Subtract:
            return std::max(result, lo);
        default:
            return std::clamp(result, lo, hi);
    }
}

}  // namespace qalen
