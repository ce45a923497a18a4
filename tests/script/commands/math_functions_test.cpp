/*
 * Tests the math command's parts. chooseMathFunction picks one function by scanning kMathSelectors
 * in order and taking the first argument id that is present. computeMathFunction evaluates the
 * chosen function on MathOperands and draws random values from a MersenneTwister. randomInRange
 * maps a 32-bit draw into an inclusive range that may be given in either order. runMathCommand
 * evaluates the compiled operand expressions for the kind the function needs, computes the result
 * and stores it into the target, converted to the target's kind.
 */
#include "script/commands/math_functions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "script/assembled_script_fixture.hpp"
#include "script/commands/math_command.hpp"

namespace qalen::commands {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(MathFunctions, FirstPresentSelectorInTheFixedOrderWins) {
    // With a selector and every selector tested after it present, the selector itself is chosen.
    for (std::size_t i = 0; i < kMathSelectors.size(); ++i) {
        // The operand and text ids are always present, so the test also shows that they never
        // select a function.
        std::set<std::uint8_t> present{kMathTargetId, kMathFirstValueId, kMathSecondValueId, kMathTextId};
        // Selector i and every selector after it are present. The first present one in the fixed
        // order must win, so the result has to be selector i itself.
        for (std::size_t j = i; j < kMathSelectors.size(); ++j) present.insert(kMathSelectors[j].argumentId);
        auto chosen = chooseMathFunction([&](std::uint8_t id) { return present.count(id) != 0; });
        EXPECT_EQ(chosen, kMathSelectors[i].function) << "selector " << int(kMathSelectors[i].argumentId);
    }
    // Sine and cosine together: only the sine.
    EXPECT_EQ(chooseMathFunction([](std::uint8_t id) { return id == 4 || id == 7; }), MathFunction::Sine);
    // Only operands: the command does nothing.
    EXPECT_EQ(chooseMathFunction([](std::uint8_t id) { return id <= 3; }), std::nullopt);
    // The selectors are exactly the ids 4..22, each once.
    std::set<std::uint8_t> ids;
    // Collecting the ids into a set checks two things together: there are 19 distinct ids, and
    // they span 4 to 22, so no id is repeated.
    for (const MathSelector& s : kMathSelectors) ids.insert(s.argumentId);
    EXPECT_EQ(ids.size(), 19u);
    EXPECT_EQ(*ids.begin(), 4);
    EXPECT_EQ(*ids.rbegin(), 22);
}

// Each call uses a fresh generator and sets only the real operands, so the results depend on realA
// and realB alone.
MathResult compute(MathFunction f, double a, double b = 0.0) {
    MersenneTwister random;
    MathOperands operands;
    operands.realA = a;
    operands.realB = b;
    return computeMathFunction(f, operands, random);
}

TEST(MathFunctions, FloatingFunctionsGiveDoublesAndLibraryResultsOutsideTheirDomain) {
    using F = MathFunction;
    struct Case {
        F function;
        double a, b, expected;
    };
    const double pi = std::acos(-1.0);
    const double inf = std::numeric_limits<double>::infinity();
    // Each case is a function, a and b, and the expected double. ArcTangent2 takes a as y and b as
    // x, so (0, -1) gives pi. Power 0^-1 and Exponential(1000) give infinity, and the natural
    // logarithm of 0 gives -infinity.
    const Case cases[] = {
        {F::Sine, pi / 2, 0, 1.0},         {F::Cosine, 0, 0, 1.0},
        {F::Tangent, 0, 0, 0.0},           {F::ArcSine, 1, 0, pi / 2},
        {F::ArcCosine, 1, 0, 0.0},         {F::HyperbolicSine, 0, 0, 0.0},
        {F::HyperbolicCosine, 0, 0, 1.0},  {F::HyperbolicTangent, inf, 0, 1.0},
        {F::ArcTangent, inf, 0, pi / 2},   {F::ArcTangent2, 1, 0, pi / 2},  // a is the y value
        {F::ArcTangent2, 0, -1, pi},       {F::SquareRoot, 16, 0, 4.0},
        {F::Exponential, 0, 0, 1.0},       {F::NaturalLogarithm, 1, 0, 0.0},
        {F::NaturalLogarithm, 0, 0, -inf}, {F::Logarithm10, 1000, 0, 3.0},
        {F::Power, 2, 10, 1024.0},         {F::Power, 0, -1, inf},
        {F::Exponential, 1000, 0, inf},
    };
    for (const Case& c : cases) {
        MathResult result = compute(c.function, c.a, c.b);
        ASSERT_TRUE(std::holds_alternative<double>(result)) << int(c.function);
        EXPECT_DOUBLE_EQ(std::get<double>(result), c.expected) << int(c.function) << " " << c.a << " " << c.b;
    }
    // Arguments outside the domain give NaN, as the library computes, and no error.
    for (auto [f, a] : {std::pair{F::ArcSine, 2.0},
                        {F::ArcCosine, -2.0},
                        {F::SquareRoot, -1.0},
                        {F::NaturalLogarithm, -1.0},
                        {F::Logarithm10, -1.0},
                        {F::Sine, inf}}) {
        EXPECT_TRUE(std::isnan(std::get<double>(compute(f, a)))) << int(f);
    }
}

TEST(MathFunctions, AbsoluteValueKeepsTheKindOfA) {
    MersenneTwister random;
    MathOperands operands;
    operands.integerA = -9;
    operands.realA = -9.0;
    operands.aIsInteger = true;
    // With aIsInteger set, the result holds an int64 built from integerA. Without it, the result
    // holds a double built from realA, so -2.5 gives 2.5.
    EXPECT_EQ(computeMathFunction(MathFunction::Absolute, operands, random), MathResult(std::int64_t{9}));
    operands.integerA = -2;
    operands.realA = -2.5;
    operands.aIsInteger = false;
    EXPECT_EQ(computeMathFunction(MathFunction::Absolute, operands, random), MathResult(2.5));
    EXPECT_EQ(absoluteInteger(kMin), kMin);  // wraps
    EXPECT_EQ(absoluteInteger(kMax), kMax);
    EXPECT_EQ(absoluteInteger(-kMax), kMax);
}

TEST(MathFunctions, RandomRange) {
    struct Case {
        std::int64_t a, b;
        std::uint32_t r;
        std::int64_t expected;
    };
    // Each case is a, b, the 32-bit draw r and the expected value. The range is ordered to lo..hi,
    // and the result is lo + r mod (hi - lo + 1). For example, 3..10 has 8 values: r = 7 gives 10,
    // and r = 8 wraps to 3. When the span covers all 2^64 values, the draw is added unreduced.
    const Case cases[] = {
        {0, 9, 3499211612u, 2},
        {10, 3, 0, 3},  // ordered so that lo <= hi
        {10, 3, 7, 10},
        {10, 3, 8, 3},
        {5, 5, 0xFFFFFFFFu, 5},
        {-3, 3, 0xFFFFFFFFu, -3 + static_cast<std::int64_t>(0xFFFFFFFFu % 7)},
        {kMin, kMax, 0xFFFFFFFFu, kMin + 0xFFFFFFFFll},  // all 2^64 values: lo + r
        {-1, kMax, 0xFFFFFFFFu, 0xFFFFFFFEll},           // a range wider than 2^63 does not overflow
        {kMax, kMax - 1, 1, kMax},
        {kMin, kMin + 1, 3, kMin + 1},
    };
    for (const Case& c : cases) EXPECT_EQ(randomInRange(c.a, c.b, c.r), c.expected) << c.a << ".." << c.b;

    // Through the command's generator: the first output for seed 5489 is 3499211612.
    MersenneTwister random;
    MathOperands operands;
    operands.integerA = 0;
    operands.integerB = 9;
    EXPECT_EQ(computeMathFunction(MathFunction::RandomInteger, operands, random),
              MathResult(std::int64_t{2}));
    // The generator is not reseeded, so these 1000 draws follow on from the first one, and every
    // draw must land in 3..10.
    for (int i = 0; i < 1000; ++i) {
        operands.integerA = 10;
        operands.integerB = 3;
        auto value =
            std::get<std::int64_t>(computeMathFunction(MathFunction::RandomInteger, operands, random));
        ASSERT_GE(value, 3);
        ASSERT_LE(value, 10);
    }
}

TEST(MathFunctions, TextFunctions) {
    MersenneTwister random;
    struct Case {
        MathFunction function;
        std::string_view text;
        std::int64_t expected;
    };
    // "123456789" gives the standard CRC-32 check value, returned as a positive int64. Text after
    // an embedded NUL is ignored.
    const Case cases[] = {
        {MathFunction::TextCrc32, "123456789", 0xCBF43926ll},  // unsigned: never negative
        {MathFunction::TextCrc32, "", 0},
        {MathFunction::TextCrc32, std::string_view("123456789\0xyz", 13),
         0xCBF43926ll},  // up to the terminator
        {MathFunction::TextArithmetic, "2+3*(4-1)", 11},
        {MathFunction::TextArithmetic, "", 0},  // no text operand
    };
    for (const Case& c : cases) {
        MathOperands operands;
        operands.text = c.text;
        EXPECT_EQ(computeMathFunction(c.function, operands, random), MathResult(c.expected)) << c.text;
    }
}

class MathCommand : public test::CommandFixture {
  protected:
    // An empty expression string leaves that operand absent. The selector decides whether the
    // expression is evaluated as an integer or as a double.
    int run(MathFunction function, VariableRef target, const char* a, std::uint8_t aSelector,
            const char* b = "", std::uint8_t bSelector = 1, std::string_view text = {}) {
        expressionA = test::compile(a);
        expressionB = test::compile(b);
        MathRequest request;
        request.target = target;
        request.function = function;
        if (*a) request.a = {&expressionA, aSelector};
        if (*b) request.b = {&expressionB, bSelector};
        request.text = text;
        return runMathCommand(request, eval, vars, random);
    }
    CompiledExpression expressionA, expressionB;
    MersenneTwister random;
};

TEST_F(MathCommand, OperandsAreEvaluatedAsTheFunctionNeeds) {
    ints(1000, {0, 0});
    doubles(1001, {0.0});
    // a = 3 / 2: integer arithmetic (selectors 1 and 3) gives 1, floating arithmetic 1.5.
    EXPECT_EQ(run(MathFunction::Power, {1001}, "I3 I2 /", 1, "I2", 1), 0);
    EXPECT_EQ(doublesOf(1001), std::vector<double>{1.0});
    EXPECT_EQ(run(MathFunction::Power, {1001}, "I3 I2 /", 2, "I2", 1), 0);
    EXPECT_EQ(doublesOf(1001), std::vector<double>{2.25});
    // 2.75^1 = 2.75, stored into element 1 of the integer array as 2.
    EXPECT_EQ(run(MathFunction::Power, {1000, 1}, "F2.75", 2, "I1", 1), 0);
    EXPECT_EQ(intsOf(1000), (std::vector<std::int64_t>{0, 2}));  // a double into an integer: truncated
    // The absolute value keeps the kind of its selector.
    EXPECT_EQ(run(MathFunction::Absolute, {1000}, "L-9", 1), 0);
    EXPECT_EQ(intsOf(1000)[0], 9);
    EXPECT_EQ(run(MathFunction::Absolute, {1001}, "F-2.5", 4), 0);
    EXPECT_EQ(doublesOf(1001), std::vector<double>{2.5});
    // Random: the first output for seed 5489 is 3499211612, and 3 + 3499211612 mod 8 = 7.
    EXPECT_EQ(run(MathFunction::RandomInteger, {1000}, "L10", 1, "L3", 1), 0);
    EXPECT_EQ(intsOf(1000)[0], 7);
    // Absent values are 0; the text functions read the text operand.
    EXPECT_EQ(run(MathFunction::Cosine, {1001}, "", 1), 0);
    EXPECT_EQ(doublesOf(1001), std::vector<double>{1.0});
    EXPECT_EQ(run(MathFunction::TextArithmetic, {1001}, "", 1, "", 1, "6*7"), 0);
    EXPECT_EQ(doublesOf(1001), std::vector<double>{42.0});
    EXPECT_EQ(run(MathFunction::TextCrc32, {1000, 9}, "", 1, "", 1, "x"), 0);  // outside the target
    EXPECT_TRUE(errors.errors.empty());
}

// Storing a double into a text target fails with 101140 and keeps the text. An undefined operand
// variable gives one error and leaves the target alone. A request with no function does nothing
// and still returns 0.
TEST_F(MathCommand, Failures) {
    texts(1002, {"x"});
    ints(1000, {5});
    EXPECT_EQ(run(MathFunction::Sine, {1002}, "I1", 1), -1);
    EXPECT_EQ(errors.codes(), std::vector<int>{101140});
    EXPECT_EQ(vars.readText(1002, 0), "x");
    errors.clear();
    EXPECT_EQ(run(MathFunction::Sine, {1000}, "V5000", 2), -1);  // no such variable
    EXPECT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(intsOf(1000)[0], 5);
    MathRequest nothing;  // no selector: nothing happens
    nothing.target = {1000};
    EXPECT_EQ(runMathCommand(nothing, eval, vars, random), 0);
    EXPECT_EQ(intsOf(1000)[0], 5);
}

}  // namespace
}  // namespace qalen::commands
