// The math command's functions: which one a call asks for and what it computes.
//
// The function is chosen by which selector argument is present (its value is not used); the selectors are
// tested in a fixed order and the first present one wins. The floating functions are the C library's double
// functions, out-of-domain inputs giving that library's result (a NaN, an infinity) rather than an error.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "script/command_rows.hpp"
#include "script/random_generators.hpp"

namespace qalen::commands {

// Argument ids of the math command besides the selectors.
inline constexpr std::uint8_t kMathTargetId =
    argumentId("math", "target");  // the element that receives the result
inline constexpr std::uint8_t kMathFirstValueId = argumentId("math", "a");
inline constexpr std::uint8_t kMathSecondValueId = argumentId("math", "b");
inline constexpr std::uint8_t kMathTextId = argumentId("math", "text");

enum class MathFunction : std::uint8_t {
    Sine,
    Cosine,
    Tangent,
    ArcSine,
    ArcCosine,
    HyperbolicSine,
    HyperbolicCosine,
    HyperbolicTangent,
    ArcTangent,
    ArcTangent2,  // atan2(a, b): a is the y value
    SquareRoot,
    Absolute,  // keeps the kind a was evaluated as
    Exponential,
    NaturalLogarithm,
    Logarithm10,
    Power,  // a raised to b
    RandomInteger,
    TextCrc32,
    TextArithmetic,
};

struct MathSelector {
    std::uint8_t argumentId;
    MathFunction function;
};

// In the order they are tested.
inline constexpr std::array<MathSelector, 19> kMathSelectors = {{
    {argumentId("math", "sin"), MathFunction::Sine},
    {argumentId("math", "cos"), MathFunction::Cosine},
    {argumentId("math", "tan"), MathFunction::Tangent},
    {argumentId("math", "asin"), MathFunction::ArcSine},
    {argumentId("math", "acos"), MathFunction::ArcCosine},
    {argumentId("math", "sinh"), MathFunction::HyperbolicSine},
    {argumentId("math", "cosh"), MathFunction::HyperbolicCosine},
    {argumentId("math", "tanh"), MathFunction::HyperbolicTangent},
    {argumentId("math", "atan"), MathFunction::ArcTangent},
    {argumentId("math", "atan2"), MathFunction::ArcTangent2},
    {argumentId("math", "sqrt"), MathFunction::SquareRoot},
    {argumentId("math", "abs"), MathFunction::Absolute},
    {argumentId("math", "exp"), MathFunction::Exponential},
    {argumentId("math", "log"), MathFunction::NaturalLogarithm},
    {argumentId("math", "log10"), MathFunction::Logarithm10},
    {argumentId("math", "pow"), MathFunction::Power},
    {argumentId("math", "random"), MathFunction::RandomInteger},
    {argumentId("math", "crc32"), MathFunction::TextCrc32},
    {argumentId("math", "calc"), MathFunction::TextArithmetic},
}};

// The function of the first present selector; nullopt when none is present (the command then does nothing).
template <class IsPresent>  // bool(std::uint8_t argumentId)
std::optional<MathFunction> chooseMathFunction(const IsPresent& isPresent) {
    for (const MathSelector& selector : kMathSelectors) {
        if (isPresent(selector.argumentId)) return selector.function;
    }
    return std::nullopt;
}

// The values a call supplies. The handler evaluates a and b both ways, since which one a function reads
// depends on the function; `text` is the text operand, empty when the call gave none.
struct MathOperands {
    std::int64_t integerA = 0;
    std::int64_t integerB = 0;
    double realA = 0.0;
    double realB = 0.0;
    bool aIsInteger = false;  // a was written as an integer expression (only the absolute value cares)
    std::string_view text;
};

// An integer result is stored with the integer store, a double with the double store.
using MathResult = std::variant<std::int64_t, double>;

MathResult computeMathFunction(MathFunction function, const MathOperands& operands, MersenneTwister& random);

// A uniformly drawn 32-bit value r mapped onto a..b inclusive (in either order): lo + r mod (hi - lo + 1),
// computed without overflow; when the range holds all 2^64 values the result is lo + r.
std::int64_t randomInRange(std::int64_t a, std::int64_t b, std::uint32_t r);

// |a|, wrapping: the absolute value of INT64_MIN is INT64_MIN.
std::int64_t absoluteInteger(std::int64_t a);

}  // namespace qalen::commands
