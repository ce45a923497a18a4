#include "script/commands/text_arithmetic.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace qalen::commands {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(TextArithmetic, Table) {
    struct Case {
        std::string text;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"2+3*(4-1)", 11},
        {"7/0", 7},  // division by 0 keeps the left value
        {"7%0", 7},
        {"-5%3", -2},   // the remainder takes the dividend's sign
        {"-7/2", -3},   // truncation toward zero
        {"12abc", 12},  // evaluation stops at the first token it cannot use
        {"--5", -5},    // the second '-' is not a factor: 0, then minus 5
        {"+4", 4},
        {"(1+2", 3},  // the closing parenthesis is optional
        {"((2))*((3)", 6},
        {" 1 +\n5", 1},  // a line feed ends the input
        {"1+2\r\n", 3},  // a carriage return is just a token nobody takes
        {"\t8 \t* 2", 16},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"2*-3", -3},  // a factor cannot carry a sign: 2 * 0, then minus 3
        {"1-2-3", -4},
        {"8/2/2", 2},
        {"2+3*4%5", 4},
        {std::string("3\0+4", 4), 3},     // a NUL ends the text
        {"9223372036854775807+1", kMin},  // wraps
        {"9223372036854775808", kMin},    // a digit run wraps too
        {"-9223372036854775807-1", kMin},
        {"0-9223372036854775807-1", kMin},
        {"(0-9223372036854775807-1)/(0-1)", kMin},  // INT64_MIN / -1
        {"(0-9223372036854775807-1)%(0-1)", 0},
        {"99999999999999999999999", 200376420520689663},  // the value modulo 2^64
    };
    for (const Case& c : cases) EXPECT_EQ(evaluateTextArithmetic(c.text), c.expected) << c.text;
}

TEST(TextArithmetic, OnlyTheFirst1023BytesAreRead) {
    std::string text(1022, ' ');
    EXPECT_EQ(evaluateTextArithmetic(text + "7"), 7);
    EXPECT_EQ(evaluateTextArithmetic(text + " 7"), 0);
    EXPECT_EQ(evaluateTextArithmetic(text + "78"), 7);
}

TEST(TextArithmetic, DeepNestingStaysBounded) {
    std::string open(5000, '(');
    EXPECT_EQ(evaluateTextArithmetic(open + "5"), 0);  // the 5 lies beyond the bytes that are read
    std::string nested = std::string(1000, '(') + "5" + std::string(1000, ')');
    EXPECT_EQ(evaluateTextArithmetic(nested), 5);
    EXPECT_EQ(evaluateTextArithmetic(std::string(1023, '-')), 0);
}

}  // namespace
}  // namespace qalen::commands
