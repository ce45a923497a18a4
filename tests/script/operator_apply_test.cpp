/*
 * Checks the assignment operators: which bytes map to an operator, and how each operator combines
 * a current value with a new one for integers, doubles and texts. In the tables, an empty expected
 * value means the element stays unchanged.
 */
#include "script/operator_apply.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace qalen {
namespace {

using Op = AssignOperator;
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(OperatorApply, OperatorBytes) {
    // Bytes 0..8 map to the operator with the same value; 9 and 255 map to none.
    for (std::uint8_t b = 0; b <= 8; ++b) EXPECT_EQ(assignOperatorFromByte(b), static_cast<Op>(b));
    EXPECT_EQ(assignOperatorFromByte(9), std::nullopt);
    EXPECT_EQ(assignOperatorFromByte(255), std::nullopt);
}

TEST(OperatorApply, Integers) {
    struct Case {
        Op op;
        std::int64_t current, value;
        std::optional<std::int64_t> expected;  // nullopt: the element stays unchanged
    };
    // Division truncates toward zero (-9 / 2 is -4) and a remainder takes the dividend's sign (-9
    // % 4 is -1). A zero divisor leaves the value alone. Overflow wraps: kMax + 1 is kMin, kMax *
    // 2 is -2, kMin / -1 is kMin and kMin % -1 is 0.
    const Case cases[] = {
        {Op::Set, 5, 9, 9},          {Op::Add, 5, 9, 14},          {Op::Subtract, 5, 9, -4},
        {Op::Multiply, 5, 9, 45},    {Op::Divide, 9, 2, 4},        {Op::Divide, -9, 2, -4},
        {Op::Divide, 9, 0, {}},      {Op::Remainder, 9, 4, 1},     {Op::Remainder, -9, 4, -1},
        {Op::Remainder, 9, 0, {}},   {Op::BitAnd, 12, 10, 8},      {Op::BitOr, 12, 10, 14},
        {Op::BitXor, 12, 10, 6},     {Op::Add, kMax, 1, kMin},     {Op::Subtract, kMin, 1, kMax},
        {Op::Multiply, kMax, 2, -2}, {Op::Divide, kMin, -1, kMin}, {Op::Remainder, kMin, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyOperator(c.op, c.current, c.value), c.expected)
            << int(c.op) << " " << c.current << " " << c.value;
}

TEST(OperatorApply, Doubles) {
    struct Case {
        Op op;
        double current, value;
        std::optional<double> expected;
    };
    // Remainder and the bit operators work on the truncated integer parts: 7.5 % 2.9 is 7 % 2 = 1,
    // -7.9 % 2.0 is -1, and 3.7 & 1.2 is 1. A divisor of 0.5 truncates to 0, so the value stays
    // unchanged, as with a division by either signed zero.
    const Case cases[] = {
        {Op::Set, 1.5, 2.25, 2.25},       {Op::Add, 1.5, 2.25, 3.75},     {Op::Subtract, 1.5, 2.25, -0.75},
        {Op::Multiply, 1.5, 2.0, 3.0},    {Op::Divide, 7.0, 2.0, 3.5},    {Op::Divide, 7.0, 0.0, {}},
        {Op::Divide, 7.0, -0.0, {}},      {Op::Remainder, 7.5, 2.9, 1.0}, {Op::Remainder, 7.5, 0.5, {}},
        {Op::BitAnd, 3.7, 1.2, 1.0},      {Op::BitOr, 4.9, 1.9, 5.0},     {Op::BitXor, 7.1, 2.8, 5.0},
        {Op::Remainder, -7.9, 2.0, -1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyOperator(c.op, c.current, c.value), c.expected)
            << int(c.op) << " " << c.current << " " << c.value;
}

// A 4000-character text plus 100 more is refused and leaves out untouched, while plus 95 gives
// 4095 characters and is accepted. Only Set and Add apply to texts.
TEST(OperatorApply, Texts) {
    std::string out = "untouched";
    EXPECT_EQ(applyTextOperator(Op::Set, "abc", "xy", out), TextOperatorResult::Changed);
    EXPECT_EQ(out, "xy");
    EXPECT_EQ(applyTextOperator(Op::Add, "abc", "xy", out), TextOperatorResult::Changed);
    EXPECT_EQ(out, "abcxy");
    std::string big(4000, 'a');
    out = "untouched";
    EXPECT_EQ(applyTextOperator(Op::Add, big, std::string(100, 'b'), out), TextOperatorResult::Unchanged);
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(applyTextOperator(Op::Add, big, std::string(95, 'b'), out), TextOperatorResult::Changed);
    EXPECT_EQ(out.size(), 4095u);
    for (Op op : {Op::Subtract, Op::Multiply, Op::Divide, Op::Remainder, Op::BitAnd, Op::BitOr, Op::BitXor})
        EXPECT_EQ(applyTextOperator(op, "a", "b", out), TextOperatorResult::Unsupported) << int(op);
}

}  // namespace
}  // namespace qalen
