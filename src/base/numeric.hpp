// The numeric rules of script values, in one place: 64-bit integer arithmetic that wraps, division with
// defined results, double-to-integer truncation, and the conversions between numbers and texts.
//
// Script integers are signed 64-bit and wrap in two's complement; doubles are IEEE doubles. Nothing here
// depends on the C locale, and nothing here has undefined behaviour for any input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qalen::numeric {

// --- integer arithmetic (wraps on overflow) ---
// Defined here so that the evaluator's inner loop inlines them; unsigned arithmetic is modular, and the
// conversion back is modular since C++20.
inline std::int64_t wrappingAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
inline std::int64_t wrappingSub(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
inline std::int64_t wrappingMul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
// -INT64_MIN is INT64_MIN
inline std::int64_t wrappingNeg(std::int64_t a) {
    return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a));
}

// Division truncates toward zero; INT64_MIN / -1 is INT64_MIN and INT64_MIN % -1 is 0. The remainder takes
// the sign of the dividend. A zero divisor gives nullopt: the caller applies its own rule (the evaluator
// pushes 0, an assignment leaves its target unchanged).
inline std::optional<std::int64_t> divideInteger(std::int64_t a, std::int64_t b) {
    if (b == 0) return std::nullopt;
    if (b == -1) return wrappingNeg(a);  // INT64_MIN / -1 traps on x86; the wrapped result is INT64_MIN
    return a / b;
}
inline std::optional<std::int64_t> remainderInteger(std::int64_t a, std::int64_t b) {
    if (b == 0) return std::nullopt;
    if (b == -1) return 0;
    return a % b;
}
// Double division; nullopt when the divisor is 0.0 or -0.0 (scripts never see an infinity from dividing by
// zero).
inline std::optional<double> divideDouble(double a, double b) {
    if (b == 0.0) return std::nullopt;
    return a / b;
}

// Truncation toward zero. NaN and values outside the int64 range give INT64_MIN, as the x86 conversion does.
inline std::int64_t truncateToInt64(double value) {
    // 2^63 is exactly representable; every double in [-2^63, 2^63) truncates into range.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (!(value >= -twoTo63 && value < twoTo63)) return INT64_MIN;  // also catches NaN
    return static_cast<std::int64_t>(value);
}

// 2 raised to `exponent`, computed from basic IEEE operations only, so the result is the same bit for bit on
// every build and machine (the C library's pow and exp2 pick different code paths by processor). Exact for
// integer exponents; otherwise within about half a unit in the last place. NaN gives NaN, -inf gives 0 and
// +inf, like any exponent of 1024 or more, gives +inf.
double powerOfTwo(double exponent);

// --- number to text ---
// Long enough for any result: "-" + 309 integer digits + "." + 6 decimals.
inline constexpr std::size_t kMaxNumberTextLength = 320;

// A formatted number held without allocating; view() points into the object, so keep it alive while in use.
class NumberText {
  public:
    std::string_view view() const { return {chars_.data(), length_}; }

  private:
    friend NumberText formatInteger(std::int64_t value);
    friend NumberText formatDouble(double value);
    // Left uninitialised: only the first length_ characters are ever read, and clearing all of them would
    // cost more than formatting a number.
    std::array<char, kMaxNumberTextLength> chars_;
    std::size_t length_ = 0;
};

// Decimal digits with a leading '-' for negatives: "-42".
NumberText formatInteger(std::int64_t value);
// Fixed notation with six decimals, like printf "%f": "3.141593", "-0.500000",
// "100000000000000000000.000000"; "inf", "-inf", "nan", "-nan" for the special values.
NumberText formatDouble(double value);

// --- text to number ---
// How a script text reads as a number:
//  - "0x" followed by 1 to 16 hex digits (either case, nothing else) is an integer; the digits are taken as
//  the 64-bit
//    pattern, so "0xFFFFFFFFFFFFFFFF" is -1. "0x" with no digits, more than 16, or any other character is
//    BadHex.
//  - otherwise every byte must be a digit, '.' or '-' (else BadCharacter, which includes double-byte
//  characters);
//    a text with a '.' is a double, read like strtod (the longest leading number; "1.2.3" is 1.2, "." and "-"
//    are 0.0, overflow gives +-infinity), others are integers read like strtoll (leading number, "" and "-"
//    are 0, "1-2" is 1, overflow clamps to INT64_MAX / INT64_MIN).
struct ParsedNumber {
    enum class Status { Ok, BadHex, BadCharacter };
    Status status = Status::Ok;
    bool isDouble = false;
    std::int64_t integer = 0;  // the value when !isDouble
    double real = 0.0;         // the value when isDouble

    bool ok() const { return status == Status::Ok; }
    // The value for integer arithmetic (doubles truncated) and for floating arithmetic.
    std::int64_t asInteger() const { return isDouble ? truncateToInt64(real) : integer; }
    double asDouble() const { return isDouble ? real : static_cast<double>(integer); }
};
ParsedNumber parseNumberText(std::string_view text);

}  // namespace qalen::numeric
