// The assignment operators and their rules per value kind, shared by the assignment command and every command
// whose numeric arguments carry an operator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qalen {

// The operator byte of an argument record: 0 `=`, 1 `+=`, 2 `-=`, 3 `*=`, 4 `/=`, 5 `%=`, 6 `&=`, 7 `|=`, 8
// `^=`.
enum class AssignOperator : std::uint8_t {
    Set,
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder,
    BitAnd,
    BitOr,
    BitXor
};

// Nullopt for a byte above 8.
std::optional<AssignOperator> assignOperatorFromByte(std::uint8_t byte);

// The new value of an integer element, or nullopt when it stays unchanged (`/=` and `%=` by 0). Arithmetic
// wraps and division truncates toward zero.
std::optional<std::int64_t> applyOperator(AssignOperator op, std::int64_t current, std::int64_t value);

// The new value of a double element, or nullopt when it stays unchanged (`/=` by 0, `%=` whose divisor
// truncates to 0). `%=`, `&=`, `|=` and `^=` truncate both values to 64-bit integers, operate, and give a
// double.
std::optional<double> applyOperator(AssignOperator op, double current, double value);

// A command argument applied to the property it changes: set replaces; add, subtract, multiply and divide
// work on 64-bit values (wrapping); divide by 0, and any other operator, leave the value.
std::int64_t applyArgumentOperator(std::uint8_t operatorByte, std::int64_t current, std::int64_t value);
// The same for a property with a range: set stores the value as given (the argument's check kind has
// validated it); add limits the result to at most `hi`, subtract to at least `lo`, multiply and divide to
// lo..hi.
std::int64_t applyArgumentWithin(std::uint8_t operatorByte, std::int64_t current, std::int64_t value,
                                 std::int64_t lo, std::int64_t hi);

// Texts take `=` (replace) and `+=` (append when the joined text fits in 4095 bytes, else unchanged); any
// other operator is Unsupported. On Changed, `out` holds the new text.
enum class TextOperatorResult { Changed, Unchanged, Unsupported };
TextOperatorResult applyTextOperator(AssignOperator op, std::string_view current, std::string_view value,
                                     std::string& out);

}  // namespace qalen
