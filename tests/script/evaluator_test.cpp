/*
 * Drives the Evaluator with postfix record text turned into expressions by test::compile, against
 * a fixture of integer, double and text variables. The cases check integer and floating arithmetic
 * with their wraparound and division-by-zero rules, and the entry points that convert results or
 * pick arithmetic by selector. They also cover texts and escapes, the variable report, indirect
 * references through system variables 50, 51, 52 and 70, and declaration and load modes.
 * RecordingErrors collects numbered errors, and most cases check both the value and the
 * evaluator's status. The last test feeds hand-built malformed bytes and expects a numbered error
 * rather than an out-of-bounds access.
 */
#include "script/evaluator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "script/script_test_support.hpp"

namespace qalen {
namespace {

using test::compile;

// The expected result of every overflowing integer case, showing that arithmetic wraps rather than
// saturating.
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// Variables every case can use: 1000 = 5; 1001 = int[3][4] holding each element's index; 1002 = 2.5;
// 1003 = "abc"; 1004 = text[2]; 1005 = int[3] {10, 11, 12}. Slots end at 1099.
class EvaluatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vars.createSlots(1099);
        Dimensions d{};
        vars.defineInteger(1000, 0, d, 5);
        d = {3, 4};
        vars.defineInteger(1001, 2, d, 0);
        // Element e of the 3x4 array holds e, so [2, 1] reads 2 * 4 + 1 = 9.
        for (int e = 0; e < 12; ++e) vars.storeInteger(1001, e, e);
        vars.defineDouble(1002, 0, Dimensions{}, 2.5);
        vars.defineText(1003, 0, Dimensions{}, "abc");
        vars.defineText(1004, 1, Dimensions{2}, "");
        vars.defineInteger(1005, 1, Dimensions{3}, 0);
        for (int e = 0; e < 3; ++e) vars.storeInteger(1005, e, 10 + e);
        // Stops the test before its body if defining the fixture variables raised an error.
        ASSERT_TRUE(errors.errors.empty());
    }

    // Declared before vars and eval, which take it by reference in their initializers. Members are
    // built in declaration order, so moving it below them would hand over an unconstructed object.
    test::RecordingErrors errors;
    Variables vars{errors};
    Evaluator eval{vars, errors};
};

struct IntCase {
    const char* expr;
    std::int64_t expected;
};

TEST_F(EvaluatorTest, IntegerArithmetic) {
    // Worked cases: division or remainder by zero gives 0. Min / -1 and max + 1 wrap to kInt64Min.
    // A backquote or # before a variable gives its number shifted into the upper 32 bits plus the
    // element, so "`V1001 B2 , B1 )" is (1001 << 32) + 9. "V1005 V1005 B0 ) B10 - )" reads 1005[10
    // - 10] = 10. "F1e300" is out of range and becomes kInt64Min. Text converted by i stops at the
    // first non-number character, so "1.2.3" gives 1.
    const IntCase cases[] = {
        {"B7 B2 +", 9},
        {"B7 B2 -", 5},
        {"B7 B3 *", 21},
        {"B7 B2 /", 3},
        {"B-7 B2 /", -3},
        {"B7 B0 /", 0},
        {"B7 B0 %", 0},
        {"B7 B3 %", 1},
        {"B-7 B3 %", -1},
        {"L-9223372036854775808 B-1 /", kInt64Min},
        {"L-9223372036854775808 B-1 %", 0},
        {"L9223372036854775807 B1 +", kInt64Min},
        {"L-9223372036854775808 B1 -", 9223372036854775807},
        {"L4611686018427387904 B2 *", kInt64Min},
        {"B5 R", -5},
        {"L-9223372036854775808 R", kInt64Min},
        {"B1 B2 <", 1},
        {"B2 B1 <", 0},
        {"B2 B2 S", 1},
        {"B3 B2 S", 0},
        {"B2 B3 Z", 0},
        {"B3 B3 Z", 1},
        {"B3 B2 >", 1},
        {"B-1 B2 >", 0},
        {"B2 B2 =", 1},
        {"B2 B3 =", 0},
        {"B2 B3 !", 1},
        {"B2 B0 &", 0},
        {"B2 B3 &", 1},
        {"B0 B0 |", 0},
        {"B0 B5 |", 1},
        {"B12 B10 A", 8},
        {"B12 B10 O", 14},
        {"B12 B10 ^", 6},
        {"W-300", -300},
        {"I70000", 70000},
        {"F2.9", 2},
        {"F-2.9", -2},
        {"F1e300", kInt64Min},
        {"B1 , B2 +", 3},
        {"B1 B2", 1},  // the result is slot 0
        {"H1000", 5},
        {"H1002", 2},
        {"H1000 B3 * B7 %", 1},
        {"V1001 B2 , B1 )", 9},
        {"V1001 B1 B1 + , B3 )", 11},
        {"V1005 V1005 B0 ) B10 - )", 10},
        {"`H1000", (std::int64_t{1000} << 32)},
        {"#H1000", (std::int64_t{1000} << 32)},
        {"`V1001 B2 , B1 )", (std::int64_t{1001} << 32) + 9},
        {"`H10", 0},
        {"v1005", 0},
        {"M\"0x1F\" i", 31},
        {"M\"0xff\" i", 255},
        {"M\"0xFFFFFFFFFFFFFFFF\" i", -1},
        {"M\"12\" i", 12},
        {"M\"12.7\" i", 12},
        {"M\"-3\" i", -3},
        {"M\"1.2.3\" i", 1},
        {"M\"\" i", 0},
        {"B4 i", 4},  // a number stays as it is
    };
    for (const IntCase& c : cases) {
        // The expression is compiled again for each case, so no state from a compiled expression
        // carries over; only the evaluator is shared.
        EXPECT_EQ(eval.evalInteger(compile(c.expr)), c.expected) << c.expr;
        EXPECT_EQ(eval.status(), EvalStatus::Ok) << c.expr;
    }
    // No case may record an error, not even one that still returns the right value.
    EXPECT_TRUE(errors.errors.empty());
}

struct DoubleCase {
    const char* expr;
    double expected;
};

TEST_F(EvaluatorTest, FloatingArithmetic) {
    // Worked: "V1001 B5 B2 / , B1 )" reads [2, 1] = 9 because subscripts stay integer even in
    // floating mode, and halving that gives 4.5. Division by zero gives 0.0 here too, never an
    // infinity.
    const DoubleCase cases[] = {
        {"B7 B2 /", 3.5},
        {"F7 F0 /", 0.0},
        {"B7 B0 /", 0.0},
        {"B7 B2 %", 7.0},  // integer-only operations drop the right operand
        {"B12 B10 A", 12.0},
        {"B12 B10 O", 12.0},
        {"B12 B10 ^", 12.0},
        {"F2.5 F2 *", 5.0},
        {"F2.5 R", -2.5},
        {"H1002 B2 *", 5.0},
        {"H1000 B2 /", 2.5},
        {"V1001 B5 B2 / , B1 )", 9.0},  // the subscript is integer arithmetic: 5 / 2 = 2
        {"V1001 B5 B2 / , B1 ) B2 /", 4.5},
        {"F0.5 F0.5 =", 1.0},
        {"F0.5 F0.25 !", 1.0},
        {"F1.5 F1 >", 1.0},
        {"F1.5 F1.5 S", 1.0},
        {"F0.5 F0 &", 0.0},
        {"F0.5 F0 |", 1.0},
        {"M\"2.5\" i", 2.5},
        {"M\"3\" i", 3.0},
        {"M\"0x10\" i", 16.0},
    };
    for (const DoubleCase& c : cases) {
        EXPECT_DOUBLE_EQ(eval.evalDouble(compile(c.expr)), c.expected) << c.expr;
        EXPECT_EQ(eval.status(), EvalStatus::Ok) << c.expr;
    }
    EXPECT_TRUE(errors.errors.empty());
}

// A plain double variable is read by a shortcut; it must give what reading its element 0 gives, in both
// arithmetics and for values an integer cannot hold.
TEST_F(EvaluatorTest, PlainDoubleVariableReadsAsItsElement) {
    // Includes values outside the int64 range and NaN. NaN is compared with isnan because NaN
    // never equals itself.
    for (double v : {2.5, -2.9, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
        vars.storeDouble(1002, 0, v);
        EXPECT_EQ(eval.evalInteger(compile("H1002 B1 +")), eval.evalInteger(compile("V1002 ) B1 +"))) << v;
        const double plain = eval.evalDouble(compile("H1002 B1 +"));
        const double element = eval.evalDouble(compile("V1002 ) B1 +"));
        EXPECT_TRUE(plain == element || (std::isnan(plain) && std::isnan(element))) << v;
        // Even the shortcut read must leave the report on variable 1002, element 0.
        eval.evalInteger(compile("H1002"));
        EXPECT_EQ(eval.report().number, 1002u);
        EXPECT_EQ(eval.report().element, 0);
    }
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(EvaluatorTest, EntryPointsConvertTheResult) {
    EXPECT_EQ(eval.evalFloatAsInteger(compile("B-7 B2 /")), -3);
    EXPECT_EQ(eval.evalFloatAsInteger(compile("F2.9")), 2);
    EXPECT_EQ(eval.evalFloatAsInteger(compile("F1 F0 / F1e300 *")), 0);  // x / 0 is 0, never an infinity
    // 1e300 * 1e300 overflows the double, and converting it gives kInt64Min.
    EXPECT_EQ(eval.evalFloatAsInteger(compile("F1e300 F1e300 *")), kInt64Min);
    EXPECT_DOUBLE_EQ(eval.evalIntegerAsDouble(compile("B7 B2 /")), 3.0);
    // Selectors: 1 and 3 integer arithmetic, 2 and 4 floating.
    EXPECT_EQ(eval.evalNumeric(1, compile("B7 B2 / B2 *")), 6);
    EXPECT_EQ(eval.evalNumeric(3, compile("B7 B2 / B2 *")), 6);
    EXPECT_EQ(eval.evalNumeric(2, compile("B7 B2 / B2 *")), 7);
    EXPECT_EQ(eval.evalNumeric(4, compile("B7 B2 / B2 *")), 7);
    EXPECT_DOUBLE_EQ(eval.evalNumericAsDouble(1, compile("B7 B2 /")), 3.0);
    EXPECT_DOUBLE_EQ(eval.evalNumericAsDouble(2, compile("B7 B2 /")), 3.5);
    std::string text;
    EXPECT_EQ(eval.evalTextBySelector(2, text, compile("B7 B2 / s")), 1u);  // text selector 2 is integer
    EXPECT_EQ(text, "3");
    // The return value is the text length: "3.500000" has 8 characters.
    EXPECT_EQ(eval.evalTextBySelector(4, text, compile("B7 B2 / s")), 8u);
    EXPECT_EQ(text, "3.500000");
    EXPECT_TRUE(errors.errors.empty());
    // Any selector outside 1..4 returns 0 and records 900030, checked at both ends and at 0.
    for (std::uint8_t bad : {0, 5, 255}) {
        errors.clear();
        EXPECT_EQ(eval.evalNumeric(bad, compile("B7")), 0);
        EXPECT_EQ(errors.codes(), std::vector<int>{900030}) << int(bad);
    }
}

struct TextCase {
    const char* expr;
    std::string expected;
};

TEST_F(EvaluatorTest, Texts) {
    // A backslash before any other character yields that character, so \q gives q and \' gives the
    // quote without ending the literal.
    const TextCase cases[] = {
        {"M\"abc\" M\"def\" +", "abcdef"},
        {"H1003", "abc"},
        {"H1003 M\"!\" +", "abc!"},
        {"V1004 B1 )", ""},
        {"B12 s", "12"},
        {"B-12 s", "-12"},
        {"M\"x\" s", "x"},
        {"M'a\\nb'", "a\nb"},
        {"M'a\\tb'", "a\tb"},
        {"M'a\\\\b'", "a\\b"},
        {"M'a\\qb'", "aqb"},
        {"M'a\\'b'", "a'b"},
        {"M\"\x83\x5C\"", "\x83\x5C"},      // a trail byte that is a backslash is no escape
        {"M@\x81\x40x@", "\x81\x40x"},      // nor is a trail byte equal to the delimiter the end
        {"M'ab\\\x83\x5C'", "ab\x83\x5C"},  // an escaped double-byte character stays whole
        {"M\"a\" B1 -", "a"},               // arithmetic leaves the text reference alone
    };
    for (const TextCase& c : cases) {
        // Starts non-empty to show evalText replaces the buffer rather than appending to it.
        std::string out = "old";
        EXPECT_EQ(eval.evalText(out, compile(c.expr)), c.expected.size()) << c.expr;
        EXPECT_EQ(out, c.expected) << c.expr;
    }
    std::string out;
    // evalTextFloat formats in floating arithmetic with six decimals, even for the integer 5.
    EXPECT_EQ(eval.evalTextFloat(out, compile("F1.5 s")), 8u);
    EXPECT_EQ(out, "1.500000");
    EXPECT_EQ(eval.evalTextFloat(out, compile("B5 s")), 8u);
    EXPECT_EQ(out, "5.000000");
    // A numeric result gives length 0 and leaves the caller's buffer alone.
    out = "kept";
    EXPECT_EQ(eval.evalText(out, compile("B5")), 0u);
    EXPECT_EQ(out, "kept");
    // Text = and ! compare whole strings and give 1 or 0, so "a" against "ab" is unequal.
    EXPECT_EQ(eval.evalInteger(compile("M\"a\" M\"a\" =")), 1);
    EXPECT_EQ(eval.evalInteger(compile("M\"a\" M\"b\" =")), 0);
    EXPECT_EQ(eval.evalInteger(compile("M\"a\" M\"ab\" !")), 1);
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(EvaluatorTest, ConcatenationStopsAtTheTextLimit) {
    std::string left(4000, 'a');
    vars.setAllText(1003, left);
    std::string out;
    std::string hundred = "M\"" + std::string(100, 'b') + "\"";
    // 4000 + 100 = 4100 is past the limit, so the right operand is dropped entirely and the left
    // text comes back unchanged.
    EXPECT_EQ(eval.evalText(out, compile("H1003 " + hundred + " +")), 4000u);
    EXPECT_EQ(out, left);
    std::string ninetyFive = "M\"" + std::string(95, 'b') + "\"";
    // 4000 + 95 = 4095 still fits, the longest text value these cases allow.
    EXPECT_EQ(eval.evalText(out, compile("H1003 " + ninetyFive + " +")), 4095u);
    // Longer stored texts are cut to a text value without splitting a double-byte character.
    std::string longText = std::string(4094, 'a') + "\x82\xA0" + "zz";
    vars.setAllText(1003, longText);
    // 4094 + 2 = 4096 would be too long, so the cut falls before the two-byte character, leaving
    // 4094.
    EXPECT_EQ(eval.evalText(out, compile("H1003")), 4094u);
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(EvaluatorTest, VariableReport) {
    // Element 9 is the flattened index of [2, 1] in the 3x4 array.
    eval.evalInteger(compile("V1001 B2 , B1 )"));
    EXPECT_EQ(eval.report().number, 1001u);
    EXPECT_EQ(eval.report().element, 9);
    EXPECT_EQ(eval.report().prefix, 0);
    EXPECT_FALSE(eval.report().whole);
    // An expression without variables leaves the report as it was (but clears the whole flag).
    eval.evalInteger(compile("v1005"));
    EXPECT_TRUE(eval.report().whole);
    eval.evalInteger(compile("B3"));
    EXPECT_EQ(eval.report().number, 1005u);
    EXPECT_FALSE(eval.report().whole);
    // Prefix 1 marks a backquote and prefix 2 a #.
    eval.evalInteger(compile("`H1000"));
    EXPECT_EQ(eval.report().prefix, 1);
    eval.evalInteger(compile("#V1005 B2 )"));
    EXPECT_EQ(eval.report().prefix, 2);
    EXPECT_EQ(eval.report().element, 2);
    // The last variable processed wins.
    eval.evalInteger(compile("H1000 V1005 B1 ) +"));
    EXPECT_EQ(eval.report().number, 1005u);
    EXPECT_EQ(eval.report().element, 1);
}

TEST_F(EvaluatorTest, IndirectSystemVariables) {
    // The inner reference packs 1005 and element 1, so V50 reads 1005[1] = 11. The report names
    // 50, with the packed reference as its element.
    EXPECT_EQ(eval.evalInteger(compile("V50 `V1005 B1 ) )")), 11);
    EXPECT_EQ(eval.report().number, 50u);
    EXPECT_EQ(eval.report().element, (std::int64_t{1005} << 32) + 1);
    // Subscripts after the packed reference select within 1001, here [2, 1] = 9.
    EXPECT_EQ(eval.evalInteger(compile("V50 `H1001 , B2 , B1 )")), 9);
    EXPECT_EQ(eval.report().element, (std::int64_t{1001} << 32) + 9);
    EXPECT_EQ(eval.evalInteger(compile("V50 `H1002 )")), 2);  // a double element is truncated
    EXPECT_DOUBLE_EQ(eval.evalDouble(compile("V51 `H1000 )")), 5.0);
    EXPECT_DOUBLE_EQ(eval.evalDouble(compile("V51 `H1002 )")), 2.5);
    std::string out;
    EXPECT_EQ(eval.evalText(out, compile("V52 `H1003 )")), 3u);
    EXPECT_EQ(out, "abc");
    EXPECT_EQ(eval.evalInteger(compile("V70 `H1003 )")), 3);
    EXPECT_EQ(eval.evalInteger(compile("V70 `H1002 )")), 2);
    // 1099 lies inside the slots but is never defined, and 70 gives 0 for it rather than an error.
    EXPECT_EQ(eval.evalInteger(compile("V70 `H1099 )")), 0);
    EXPECT_EQ(eval.evalInteger(compile("V70 W1003 )")), 3);  // 70 also takes a plain variable number
    EXPECT_TRUE(errors.errors.empty());
}

struct ErrorCase {
    const char* expr;
    int code;
};

TEST_F(EvaluatorTest, ErrorsStopTheEvaluationWithTheirNumbers) {
    // Grouped as the cases show: text mixed with numbers under +, =, ! or as a subscript gives
    // 160010. A wrong subscript count gives 107020 and a subscript out of range 107010. Numbers at
    // or past the slot end give 108010; 281474976710656 is 1 << 48, which packs number 65536. Text
    // that i cannot read gives 108210. Unknown codes, missing operands and stray closers give
    // 900030.
    const ErrorCase cases[] = {
        {"B1 M\"a\" +", 160010},
        {"M\"a\" B1 +", 160010},
        {"M\"a\" B1 =", 160010},
        {"B1 M\"a\" !", 160010},
        {"V1001 M\"a\" , B1 )", 160010},
        {"V1001 B1 )", 107020},
        {"V1001 B1 , B1 , B1 )", 107020},
        {"V1000 B0 )", 107020},
        {"V1001 B3 , B0 )", 107010},
        {"V1001 B0 , B4 )", 107010},
        {"V1001 B-1 , B0 )", 107010},
        {"H1100", 108010},
        {"V1100 B0 )", 108010},
        {"v2000", 108010},
        {"M\"12a\" i", 108210},
        {"M\"1 2\" i", 108210},
        {"M\"\x82\x4F\" i", 108210},
        {"V50 `H1003 )", 108230},
        {"V52 `H1000 )", 108230},
        {"V50 `H10 )", 108230},
        {"V50 )", 107020},
        {"V50 `H1001 , B2 )", 107020},
        {"V50 `H1001 , B3 , B0 )", 107010},
        {"V50 L281474976710656 )", 108010},
        {"B1 Q", 900030},
        {"B1 +", 900030},
        {"R", 900030},
        {"i", 900030},
        {")", 900030},
        {"B1 V1005 + )", 900030},
    };
    for (const ErrorCase& c : cases) {
        errors.clear();
        eval.evalInteger(compile(c.expr));
        EXPECT_EQ(errors.codes(), std::vector<int>{c.code}) << c.expr;
        ASSERT_FALSE(errors.errors.empty()) << c.expr;
        // Every one of these errors is a stopping error, and the status must read Failed.
        EXPECT_TRUE(errors.errors[0].stop) << c.expr;
        EXPECT_EQ(eval.status(), EvalStatus::Failed) << c.expr;
    }
}

TEST_F(EvaluatorTest, AStoppedEvaluationReturnsTheResultSlot) {
    // The + fails on the text operand, and the result is whatever slot 0 held, the first pushed 5.
    EXPECT_EQ(eval.evalInteger(compile("B5 B1 M\"a\" +")), 5);
    EXPECT_EQ(eval.evalInteger(compile("B9")), 9);
    EXPECT_EQ(eval.evalInteger(compile("")), 9);  // nothing pushed: slot 0 still holds the last result
    // A bad hexadecimal text stops without an error.
    errors.clear();
    // Bad hexadecimal aborts without recording an error. Slot 0 still holds the 4 pushed before
    // it.
    EXPECT_EQ(eval.evalInteger(compile("B4 M\"0xZZ\" i")), 4);
    EXPECT_EQ(eval.status(), EvalStatus::Aborted);
    // Cases: "0x" has no digits, the second has 17 hex digits and so exceeds 64 bits, and G is not
    // a hex digit.
    for (const char* bad : {"M\"0x\" i", "M\"0x12345678123456789\" i", "M\"0x1G\" i"}) {
        eval.evalInteger(compile(bad));
        EXPECT_EQ(eval.status(), EvalStatus::Aborted) << bad;
    }
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(EvaluatorTest, DeclarationModeCollectsTheDimensions) {
    // In declaration mode the first H names the variable and the numbers after it become its
    // dimensions.
    Evaluator::Declaration d = eval.evalDeclaration(compile("H1005 B3 B4"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.number, 1005u);
    EXPECT_EQ(d.dimCount, 2);
    EXPECT_EQ(d.dims[0], 3u);
    EXPECT_EQ(d.dims[1], 4u);
    d = eval.evalDeclaration(compile("H1003"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.number, 1003u);
    EXPECT_EQ(d.dimCount, 0);
    // The subscript read still runs: 1005[1] = 11, times 2 gives the dimension 22.
    d = eval.evalDeclaration(compile("H1000 V1005 B1 ) B2 *"));  // subscripts still read values
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.dimCount, 1);
    EXPECT_EQ(d.dims[0], 22u);
    EXPECT_TRUE(errors.errors.empty());
    // Nine dimensions are refused with 900030 and ok false.
    d = eval.evalDeclaration(compile("H1000 B1 B1 B1 B1 B1 B1 B1 B1 B1"));
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(errors.codes(), std::vector<int>{900030});
    // Outside declaration mode the same expression pushes the variable.
    EXPECT_EQ(eval.evalInteger(compile("H1005 B3 B4")), 10);
}

TEST_F(EvaluatorTest, LoadModeStopsAtVariables) {
    // In load mode a constant evaluates normally, and any variable reference aborts without
    // recording an error.
    eval.setLoadMode(true);
    std::string out;
    EXPECT_EQ(eval.evalText(out, compile("M\"LABEL\"")), 5u);
    EXPECT_TRUE(eval.lastWasConstant());
    EXPECT_EQ(eval.status(), EvalStatus::Ok);
    // H5000 lies beyond the slots, yet load mode aborts on it rather than raising 108010.
    for (const char* notConstant : {"H1003", "V1004 B0 )", "v1003", "H5000"}) {
        eval.evalText(out, compile(notConstant));
        EXPECT_FALSE(eval.lastWasConstant()) << notConstant;
        EXPECT_EQ(eval.status(), EvalStatus::Aborted) << notConstant;
    }
    EXPECT_TRUE(errors.errors.empty());
    // Malformed records are still numbered errors in load mode.
    eval.evalText(out, compile("M\"a\" Q"));
    EXPECT_EQ(errors.codes(), std::vector<int>{900030});
    eval.setLoadMode(false);
    // Leaving load mode makes variable reads work again.
    EXPECT_EQ(eval.evalText(out, compile("H1003")), 3u);
}

// Records that lie about their size, operands too short for their operation, and expressions beyond the stack
// or the text buffers are numbered errors, never reads or writes outside the data.
TEST_F(EvaluatorTest, MalformedRecordsAreErrors) {
    // Decodes raw bytes, evaluates them as text, and returns only the codes recorded by that run.
    auto run = [&](const Bytes& bytes) {
        errors.clear();
        CompiledExpression e = CompiledExpression::decode(bytes);
        std::string out;
        eval.evalText(out, e);
        return errors.codes();
    };
    const std::vector<int> malformed{900030};
    // Covers every operand kind so that cuts land inside each record layout.
    Bytes good = test::expressionBytes("M\"abc\" H1003 + B1 W2 I3 L4 F5 + + + + V1001 B1 , B2 ) +");
    for (std::size_t cut = 1; cut < good.size(); ++cut) {
        Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        std::vector<int> codes = run(truncated);
        // A cut inside a record must give at most one error and must not read past the bytes.
        EXPECT_LE(codes.size(), 1u) << cut;  // cut at a record boundary it is merely a shorter expression
    }
    // Each operand length is too short for the operation, so decoding it must be refused.
    const std::pair<char, std::size_t> tooShort[] = {{'B', 0}, {'W', 1}, {'I', 3}, {'L', 7}, {'F', 7},
                                                     {'H', 2}, {'V', 2}, {'v', 0}, {'M', 0}};
    for (auto [code, size] : tooShort) {
        ByteWriter w;
        test::writeRecord(w, code, Bytes(size, 0x01));
        EXPECT_EQ(run(w.take()), malformed) << code;
    }
    // A length that runs past the end of the expression.
    ByteWriter lying;
    // A code byte followed by a 16-bit length of 500, with only one operand byte actually present.
    lying.u8('B').u16(500).u8(1);
    EXPECT_EQ(run(lying.take()), malformed);
    // Longer operands than needed are skipped as the length says.
    ByteWriter longer;
    // Only the first byte is read as the value, 7, and the extra bytes are skipped by length. The
    // + ignores its operands, giving 7 + 2 = 9.
    test::writeRecord(longer, 'B', Bytes{7, 0xFF, 0xFF});
    test::writeRecord(longer, 'B', Bytes{2});
    test::writeRecord(longer, '+', Bytes{1, 2, 3});
    errors.clear();
    EXPECT_EQ(eval.evalInteger(CompiledExpression::decode(longer.take())), 9);
    EXPECT_TRUE(errors.errors.empty());
    // Text literals without their closing delimiter, or longer than a text value.
    auto literal = [&](std::string_view operand) {
        ByteWriter w;
        test::writeRecord(w, 'M',
                          ByteSpan(reinterpret_cast<const std::uint8_t*>(operand.data()), operand.size()));
        return run(w.take());
    };
    // The three literals: no closing quote, a closing quote escaped by a backslash, and a closing
    // quote taken as the trail byte of 0x82.
    EXPECT_EQ(literal("\"abc"), malformed);
    EXPECT_EQ(literal("\"abc\\\""), malformed);
    EXPECT_EQ(literal("\"ab\x82\""), malformed);
    // A 4096-byte literal is too long for a text value; 4095 is accepted.
    EXPECT_EQ(run(test::expressionBytes("M\"" + std::string(4096, 'x') + "\"")), malformed);
    EXPECT_TRUE(run(test::expressionBytes("M\"" + std::string(4095, 'x') + "\"")).empty());
    // Stack overflow.
    std::string deep;
    // 1024 pushes fit the stack; the 1025th overflows it.
    for (int k = 0; k < 1024; ++k) deep += "B1 ";
    EXPECT_TRUE(run(test::expressionBytes(deep)).empty());
    EXPECT_EQ(run(test::expressionBytes(deep + "B1")), malformed);
    // Subscript nesting without stack growth.
    std::string nested = "B1 ";
    // 1100 subscripts opened and never closed overrun the nesting limit even though the stack
    // barely grows.
    for (int k = 0; k < 1100; ++k) nested += "V1005 + ";
    EXPECT_EQ(run(test::expressionBytes(nested)), malformed);
    // More than 1023 text values.
    std::string texts;
    for (int k = 0; k < 1023; ++k) texts += "M\"a\" , ";
    EXPECT_TRUE(run(test::expressionBytes(texts)).empty());
    // s adds one more text value past the 1023 that fit.
    EXPECT_EQ(run(test::expressionBytes(texts + "B1 s")), malformed);
    // Every unknown operation code.
    for (int code = 0; code < 256; ++code) {
        // The valid operation codes. Every other byte value must give 900030 with the code itself
        // as the first error argument.
        if (std::string_view("!%&)*+,-/<=>ABFHILMORSVWZ^isv|").find(static_cast<char>(code)) !=
            std::string_view::npos)
            continue;
        ByteWriter w;
        test::writeRecord(w, static_cast<char>(code), {});
        std::vector<int> codes = run(w.take());
        EXPECT_EQ(codes, malformed) << code;
        ASSERT_FALSE(errors.errors.empty());
        EXPECT_EQ(std::get<std::int64_t>(errors.errors[0].args.at(0)), code);
    }
}

}  // namespace
}  // namespace qalen
