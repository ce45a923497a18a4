/*
 * Pins the behaviour of the qalen::numeric helpers for script numbers. Integer add, subtract,
 * multiply and negate wrap in two's complement instead of overflowing, and integer division,
 * remainder and double division return an empty optional for a zero divisor. Doubles truncate
 * toward zero, with every non-finite or out-of-range value mapped to INT64_MIN. Formatting follows
 * printf's %lld and %f, and the parser turns script texts into an integer or a double with a
 * status. The last test reads formatted values back through the parser, so formatting and parsing
 * must stay in step; the tests share no state and can run in any order.
 */
#include "base/numeric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qalen::numeric {
namespace {

// The 64-bit extremes serve both as inputs and as expected results; kMin is also the value that
// every failed truncation yields.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Numeric, IntegerArithmeticWraps) {
    // kMax + 1 is 0x7FFF...F + 1 = 0x8000...0, which reads as kMin.
    EXPECT_EQ(wrappingAdd(kMax, 1), kMin);
    EXPECT_EQ(wrappingAdd(kMin, -1), kMax);
    EXPECT_EQ(wrappingSub(kMin, 1), kMax);
    // 0 - kMin would be 2^63, which cannot be represented, so the result wraps back to kMin.
    EXPECT_EQ(wrappingSub(0, kMin), kMin);
    // kMax * 2 is 2^64 - 2, which modulo 2^64 reads as -2.
    EXPECT_EQ(wrappingMul(kMax, 2), -2);
    // -kMin is 2^63, which wraps to kMin in the same way as the negation on the wrappingNeg line
    // below.
    EXPECT_EQ(wrappingMul(kMin, -1), kMin);
    // 2^32 * 2^32 = 2^64, whose low 64 bits are all zero.
    EXPECT_EQ(wrappingMul(1LL << 32, 1LL << 32), 0);
    EXPECT_EQ(wrappingMul(-3, 7), -21);
    EXPECT_EQ(wrappingNeg(kMin), kMin);
    EXPECT_EQ(wrappingNeg(5), -5);
}

TEST(Numeric, IntegerDivisionAndRemainder) {
    // An empty quotient or remainder means the call must report failure; in this table that
    // happens only for a zero divisor.
    struct Case {
        std::int64_t a, b;
        std::optional<std::int64_t> quotient, remainder;
    };
    // kMin / -1 is the one quotient that overflows, and the expected kMin shows it wraps rather
    // than failing. kMin / kMax gives -1 with remainder -1: -1 * kMax = kMin + 1, and kMin - (kMin
    // + 1) = -1.
    const Case cases[] = {
        {7, 2, 3, 1},
        {-7, 2, -3, -1},  // truncation toward zero; remainder takes the dividend's sign
        {7, -2, -3, 1},
        {-7, -2, 3, -1},
        {7, 0, std::nullopt, std::nullopt},
        {0, 0, std::nullopt, std::nullopt},
        {kMin, -1, kMin, 0},
        {kMax, -1, -kMax, 0},
        {kMin, 1, kMin, 0},
        {kMin, 2, kMin / 2, 0},
        {kMin, kMax, -1, -1},
    };
    for (const Case& c : cases) {
        // The streamed operands name the failing case in the gtest message, since the loop itself
        // carries no case name.
        EXPECT_EQ(divideInteger(c.a, c.b), c.quotient) << c.a << " / " << c.b;
        EXPECT_EQ(remainderInteger(c.a, c.b), c.remainder) << c.a << " % " << c.b;
    }
}

TEST(Numeric, DoubleDivisionByZeroIsReported) {
    EXPECT_EQ(divideDouble(7.0, 2.0), 3.5);
    // -0.0 compares equal to 0.0, so a negative zero divisor is also reported as failure instead
    // of giving -inf.
    EXPECT_EQ(divideDouble(7.0, 0.0), std::nullopt);
    EXPECT_EQ(divideDouble(7.0, -0.0), std::nullopt);
    // 0/0 is reported as failure too, so no NaN comes out of a division.
    EXPECT_EQ(divideDouble(0.0, 0.0), std::nullopt);
    EXPECT_EQ(divideDouble(1.0, 1e-320), kInf);  // a tiny divisor is not zero
}

TEST(Numeric, TruncationTowardZero) {
    struct Case {
        double value;
        std::int64_t expected;
    };
    // 9223372036854774784 is 2^63 - 1024 and converts exactly. -9223372036854777856 is the next
    // double below -2^63. Only -2^63 is both in range and equal to kMin, so its kMin result is a
    // real value and not the failure marker.
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {-3.5, -3},
        {9223372036854774784.0, 9223372036854774784LL},  // largest double below 2^63
        {9223372036854775808.0, kMin},                   // 2^63: out of range
        {-9223372036854775808.0, kMin},                  // -2^63: in range
        {-9223372036854777856.0, kMin},                  // below -2^63
        {1e300, kMin},
        {-1e300, kMin},
        {kInf, kMin},
        {-kInf, kMin},
        {std::nan(""), kMin},
    };
    for (const Case& c : cases) EXPECT_EQ(truncateToInt64(c.value), c.expected) << c.value;
}

TEST(Numeric, FormatsLikePrintf) {
    // formatInteger returns a NumberText, and view() exposes its characters for comparison.
    EXPECT_EQ(formatInteger(0).view(), "0");
    EXPECT_EQ(formatInteger(-42).view(), "-42");
    EXPECT_EQ(formatInteger(kMin).view(), "-9223372036854775808");
    EXPECT_EQ(formatInteger(kMax).view(), "9223372036854775807");

    struct Case {
        double value;
        std::string expected;
    };
    // The %f rules are six decimals rounded from the exact binary value, negative zero keeps its
    // sign, and infinities and NaN are spelled inf, -inf and nan. For example, 2.5e-7 rounds down
    // to 0.000000, while 1.5e-6 rounds up to 0.000002.
    const Case cases[] = {
        {0.0, "0.000000"},
        {-0.0, "-0.000000"},
        {3.141592653589793, "3.141593"},
        {-0.5, "-0.500000"},
        {2.5e-7, "0.000000"},
        {5e-7, "0.000000"},  // 5e-7 is slightly below half a millionth
        {1.5e-6, "0.000002"},
        {0.1, "0.100000"},
        {1e20, "100000000000000000000.000000"},
        {123456789.125, "123456789.125000"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {std::nan(""), "nan"},
    };
    // The expected text is streamed because a double printed by the stream may differ from its %f
    // form.
    for (const Case& c : cases) EXPECT_EQ(formatDouble(c.value).view(), c.expected) << c.expected;

    // -DBL_MAX gives the longest %f text: a sign, 309 integer digits and ".000000", 317 characters
    // in all, and NumberText must hold them without cutting.
    const NumberText text = formatDouble(-std::numeric_limits<double>::max());
    // largest views the buffer inside text, so text is kept in a named variable that outlives the
    // view; viewing a temporary would dangle.
    std::string_view largest = text.view();
    EXPECT_EQ(largest.size(), 1 + 309 + 7u);
    EXPECT_EQ(largest.substr(0, 6), "-17976");
    EXPECT_EQ(largest.substr(largest.size() - 7), ".000000");
}

TEST(Numeric, ParsesScriptNumberTexts) {
    using Status = ParsedNumber::Status;
    // integer is compared only when isDouble is false and real only when it is true, and neither
    // is compared unless status is Ok.
    struct Case {
        std::string text;
        Status status;
        bool isDouble;
        std::int64_t integer;
        double real;
    };
    // Decimal prefixes are read as strtoll and strtod would, and the rest is ignored. For example,
    // "1-2" gives 1, "--5" gives 0, and any '.' makes a double read only up to the next stop, so
    // "1.2.3" gives 1.2. Decimal integers clamp to kMin or kMax. Hex takes at most 16 digits and
    // keeps the bit pattern, so 0xFFFFFFFFFFFFFFFF gives -1. Spaces, '+', exponents, letters and
    // NUL bytes give BadCharacter.
    const Case cases[] = {
        {"", Status::Ok, false, 0, 0},
        {"0", Status::Ok, false, 0, 0},
        {"123", Status::Ok, false, 123, 0},
        {"-123", Status::Ok, false, -123, 0},
        {"007", Status::Ok, false, 7, 0},
        {"-", Status::Ok, false, 0, 0},
        {"--5", Status::Ok, false, 0, 0},
        {"1-2", Status::Ok, false, 1, 0},
        {"9223372036854775807", Status::Ok, false, kMax, 0},
        {"9223372036854775808", Status::Ok, false, kMax, 0},  // clamps like strtoll
        {"-9223372036854775808", Status::Ok, false, kMin, 0},
        {"-9223372036854775809", Status::Ok, false, kMin, 0},
        {"99999999999999999999999", Status::Ok, false, kMax, 0},
        {"1.5", Status::Ok, true, 0, 1.5},
        {"-2.75", Status::Ok, true, 0, -2.75},
        {"1.2.3", Status::Ok, true, 0, 1.2},
        {".5", Status::Ok, true, 0, 0.5},
        {"-.5", Status::Ok, true, 0, -0.5},
        {"3.", Status::Ok, true, 0, 3.0},
        {".", Status::Ok, true, 0, 0.0},
        {"-.", Status::Ok, true, 0, 0.0},
        {"1-.5", Status::Ok, true, 0, 1.0},
        {"0.1", Status::Ok, true, 0, 0.1},
        {"0x1F", Status::Ok, false, 31, 0},
        {"0xff", Status::Ok, false, 255, 0},
        {"0x7FFFFFFFFFFFFFFF", Status::Ok, false, kMax, 0},
        {"0xFFFFFFFFFFFFFFFF", Status::Ok, false, -1, 0},
        {"0x8000000000000000", Status::Ok, false, kMin, 0},
        {"0x00000000000000001", Status::BadHex, false, 0, 0},  // 17 digits
        {"0x", Status::BadHex, false, 0, 0},
        {"0xG", Status::BadHex, false, 0, 0},
        {"0x1G", Status::BadHex, false, 0, 0},
        {"0x1.5", Status::BadHex, false, 0, 0},
        {"0X1F", Status::BadCharacter, false, 0, 0},  // only a lower-case prefix marks hex
        {"12a", Status::BadCharacter, false, 0, 0},
        {" 1", Status::BadCharacter, false, 0, 0},
        {"+1", Status::BadCharacter, false, 0, 0},
        {"1e5", Status::BadCharacter, false, 0, 0},
        {"1.0e5", Status::BadCharacter, false, 0, 0},
        {"\x82\x4F", Status::BadCharacter, false, 0, 0},  // fullwidth zero
        {std::string("1\0"
                     "2",
                     3),
         Status::BadCharacter, false, 0, 0},
    };
    for (const Case& c : cases) {
        ParsedNumber n = parseNumberText(c.text);
        EXPECT_EQ(n.status, c.status) << c.text;
        // A rejected text carries only its status, so its value fields are not checked.
        if (c.status != Status::Ok) continue;
        EXPECT_EQ(n.isDouble, c.isDouble) << c.text;
        if (c.isDouble) {
            EXPECT_EQ(n.real, c.real) << c.text;
        } else {
            EXPECT_EQ(n.integer, c.integer) << c.text;
        }
    }
}

TEST(Numeric, ParsedNumbersReadInEitherArithmetic) {
    // asInteger truncates a double toward zero, so -2.9 becomes -2; asDouble converts an integer,
    // hex values included.
    EXPECT_EQ(parseNumberText("-2.9").asInteger(), -2);
    EXPECT_EQ(parseNumberText("-2.9").asDouble(), -2.9);
    EXPECT_EQ(parseNumberText("42").asDouble(), 42.0);
    EXPECT_EQ(parseNumberText("0x10").asDouble(), 16.0);

    // Beyond the double range strtod gives infinity (which truncates to INT64_MIN); below it, zero.
    std::string huge = "1" + std::string(400, '0') + ".5";
    // huge has 401 integer digits, more than any finite double.
    EXPECT_EQ(parseNumberText(huge).real, kInf);
    EXPECT_EQ(parseNumberText("-" + huge).real, -kInf);
    EXPECT_EQ(parseNumberText(huge).asInteger(), kMin);
    // A value smaller than the least subnormal underflows to 0.0 and is not rejected.
    EXPECT_EQ(parseNumberText("0." + std::string(400, '0') + "1").real, 0.0);
    // About 1.2e29 is a finite double but beyond int64, so truncation gives kMin as well.
    EXPECT_EQ(parseNumberText("123456789012345678901234567890.0").asInteger(), kMin);
}

TEST(Numeric, FormattedNumbersReadBack) {
    for (std::int64_t v : {kMin, kMin + 1, std::int64_t{-1}, std::int64_t{0}, kMax}) {
        // Formatted kMin must parse back as exactly kMin, and formatted kMax as kMax, so the
        // clamping at those edges loses nothing.
        EXPECT_EQ(parseNumberText(formatInteger(v).view()).integer, v);
    }
    // %f keeps only six decimals, so only values whose six-decimal text is exact can round-trip;
    // 0.5, -1234.25 and 1e15 read back bit for bit.
    for (double v : {0.5, -1234.25, 1e15}) EXPECT_EQ(parseNumberText(formatDouble(v).view()).real, v);
}

}  // namespace
}  // namespace qalen::numeric
