/*
 * Computes the math functions on operands that were already evaluated. computeMathFunction handles
 * the absolute value, the random draw and the two text functions itself, and passes every other
 * function to floatingFunction. floatingFunction maps each remaining function onto the C library's
 * double function. The text functions read their text only up to the first NUL byte.
 */
#include "script/commands/math_functions.hpp"

#include <cmath>

#include "base/hash.hpp"
#include "base/numeric.hpp"
#include "script/commands/text_arithmetic.hpp"

namespace qalen::commands {

namespace {

// The bytes of a script text up to its terminator.
std::string_view untilTerminator(std::string_view text) {
    // find gives npos when there is no NUL, and substr(0, npos) then keeps the whole text; an
    // empty text stays empty.
    return text.substr(0, text.find('\0'));
}

double floatingFunction(MathFunction function, double a, double b) {
    switch (function) {
        case MathFunction::Sine:
            return std::sin(a);
        case MathFunction::Cosine:
            return std::cos(a);
        case MathFunction::Tangent:
            return std::tan(a);
        case MathFunction::ArcSine:
            return std::asin(a);
        case MathFunction::ArcCosine:
            return std::acos(a);
        case MathFunction::HyperbolicSine:
            return std::sinh(a);
        case MathFunction::HyperbolicCosine:
            return std::cosh(a);
        case MathFunction::HyperbolicTangent:
            return std::tanh(a);
        case MathFunction::ArcTangent:
            return std::atan(a);
        case MathFunction::ArcTangent2:
            return std::atan2(a, b);
        case MathFunction::SquareRoot:
            return std::sqrt(a);
        case MathFunction::Exponential:
            return std::exp(a);
        case MathFunction::NaturalLogarithm:
            return std::log(a);
        case MathFunction::Logarithm10:
            return std::log10(a);
        case MathFunction::Power:
            return std::pow(a, b);
        default:
            return 0.0;  // the integer functions never come here
    }
}

}  // namespace

std::int64_t absoluteInteger(std::int64_t a) {
    // Example: -5 gives 5, while INT64_MIN wraps back to itself.
    return a < 0 ? numeric::wrappingNeg(a) : a;
}

std::int64_t randomInRange(std::int64_t a, std::int64_t b, std::uint32_t r) {
    // The bounds may come in either order. Example: a = 10 and b = 3 give lo 3, hi 10 and width 8,
    // and r = 21 gives offset 5 and result 8.
    std::int64_t lo = a < b ? a : b;
    std::int64_t hi = a < b ? b : a;
    // The width of the range in unsigned arithmetic: exact for every pair, 0 for the full 2^64 range.
    std::uint64_t width = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    // The width is 0 only for lo = INT64_MIN and hi = INT64_MAX; r is below 2^32 there, so using
    // it unreduced stays in range.
    std::uint64_t offset = width == 0 ? r : r % width;
    // The addition is done unsigned so it wraps instead of overflowing signed arithmetic;
    // converting back yields a value between lo and hi.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + offset);
}

MathResult computeMathFunction(MathFunction function, const MathOperands& operands, MersenneTwister& random) {
    switch (function) {
        case MathFunction::Absolute:
            if (operands.aIsInteger) return absoluteInteger(operands.integerA);
            return std::fabs(operands.realA);
        case MathFunction::RandomInteger:
            // next() is called exactly once per random call, whatever the range.
            return randomInRange(operands.integerA, operands.integerB, random.next());
        case MathFunction::TextCrc32:
            // The checksum covers only the bytes before the terminator and is stored as an integer
            // result.
            return static_cast<std::int64_t>(crc32(untilTerminator(operands.text)));
        case MathFunction::TextArithmetic:
            return evaluateTextArithmetic(operands.text);
        default:
            return floatingFunction(function, operands.realA, operands.realB);
    }
}

}  // namespace qalen::commands
