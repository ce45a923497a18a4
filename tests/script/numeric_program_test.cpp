// Numeric programs against the general evaluation of the same expressions: the same values, the same report,
// the same result slot; and where a program leaves an expression to the general evaluation, it stops without
// a report of its own.
#include "script/numeric_program.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "script/evaluator.hpp"
#include "script/script_test_support.hpp"

namespace qalen {
namespace {

using test::compile;

// Variables: 1000 = 5; 1001 = int[3][4] holding each element's index; 1002 = 2.5; 1003 = "abc";
// 1004 = double[3] {0.5, 1.5, -2.75}; 1005 = int[3] {10, 11, 12}; 1006 is never defined. Slots end at 1099.
// System variable 53 (the call parameters) is an integer array that reads 40 + its element.
class NumericProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vars.createSlots(1099);
        vars.defineInteger(1000, 0, Dimensions{}, 5);
        vars.defineInteger(1001, 2, Dimensions{3, 4}, 0);
        for (int e = 0; e < 12; ++e) vars.storeInteger(1001, e, e);
        vars.defineDouble(1002, 0, Dimensions{}, 2.5);
        vars.defineText(1003, 0, Dimensions{}, "abc");
        vars.defineDouble(1004, 1, Dimensions{3}, 0.0);
        vars.storeDouble(1004, 0, 0.5);
        vars.storeDouble(1004, 1, 1.5);
        vars.storeDouble(1004, 2, -2.75);
        vars.defineInteger(1005, 1, Dimensions{3}, 0);
        for (int e = 0; e < 3; ++e) vars.storeInteger(1005, e, 10 + e);
        vars.defineInteger(53, 1, Dimensions{17}, 0);
        vars.system().defineInteger(53, [](std::int64_t e) { return 40 + e; });
        ASSERT_TRUE(errors.errors.empty());
    }

    // What the evaluator leaves for the next evaluation that stops at once: the result slot's numbers.
    std::pair<std::int64_t, double> resultSlot() {
        const CompiledExpression empty;
        return {eval.evalInteger(empty), eval.evalDouble(empty)};
    }

    test::RecordingErrors errors;
    Variables vars{errors};
    Evaluator eval{vars, errors};
};

void expectSameReport(const VariableRef& a, const VariableRef& b, const std::string& what) {
    EXPECT_EQ(a.number, b.number) << what;
    EXPECT_EQ(a.element, b.element) << what;
    EXPECT_EQ(a.prefix, b.prefix) << what;
    EXPECT_EQ(a.whole, b.whole) << what;
}

TEST_F(NumericProgramTest, ProgramsGiveWhatTheGeneralEvaluationGives) {
    const char* expressions[] = {
        "B7 B2 +",
        "B7 B2 -",
        "B-7 B2 /",
        "B7 B0 /",
        "B7 B0 %",
        "B-7 B3 %",
        "B7 B3 * B4 ^",
        "L-9223372036854775808 B-1 /",
        "L-9223372036854775808 B-1 %",
        "L9223372036854775807 B1 +",
        "B5 R",
        "L-9223372036854775808 R",
        "B1 B2 <",
        "B2 B2 S",
        "B2 B3 Z",
        "B3 B2 >",
        "B2 B2 =",
        "B2 B3 !",
        "B2 B0 &",
        "B0 B5 |",
        "B6 B3 A",
        "B6 B3 O",
        "F2.9",
        "F-2.9",
        "F2.5 B2 *",
        "F7.0 F0.0 /",
        "F1e300 F1e300 *",
        "F-1e300 F1e300 *",
        "H1000",
        "H1002",
        "H1000 H1002 *",
        "H1002 B3 % B1 +",
        "V1001 B2 , B3 )",
        "V1001 H1000 B4 - , B1 ) B10 *",
        "V1005 V1005 B0 ) B10 - ) B2 +",
        "V1004 B2 )",
        "V1004 B1 ) H1000 +",
        "V1001 F1.9 , F2.9 )",
        "H1000 i",
        "H1000 B3 / R",
        "V53 B1 )",
        "V53 B2 ) B2 * V53 B3 ) +",
        "H53",
        "B1 B2 = B3 B4 < |",
    };
    for (const char* text : expressions) {
        const CompiledExpression expr = compile(text);
        for (bool floating : {false, true}) {
            const std::string what = std::string(text) + (floating ? " (floating)" : " (integer)");
            const std::optional<NumericProgram> program = NumericProgram::build(expr, floating);
            ASSERT_TRUE(program.has_value()) << what;

            const std::int64_t generalInteger =
                floating ? eval.evalFloatAsInteger(expr) : eval.evalInteger(expr);
            const double generalDouble = floating ? eval.evalDouble(expr) : eval.evalIntegerAsDouble(expr);
            const VariableRef generalReport = eval.report();
            const auto generalSlot = resultSlot();

            eval.evalInteger(compile("B99"));  // a different report and result slot before the program runs
            NumericCell cell{};
            ASSERT_TRUE(eval.runNumeric(*program, cell)) << what;
            EXPECT_EQ(eval.status(), EvalStatus::Ok) << what;
            if (floating) {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(cell.real),
                          std::bit_cast<std::uint64_t>(generalDouble))
                    << what;
            } else {
                EXPECT_EQ(cell.integer, generalInteger) << what;
            }
            expectSameReport(eval.report(), generalReport, what);
            const auto programSlot = resultSlot();
            EXPECT_EQ(programSlot.first, generalSlot.first) << what;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(programSlot.second),
                      std::bit_cast<std::uint64_t>(generalSlot.second))
                << what;
        }
    }
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(NumericProgramTest, AProgramLeavesTheReportAsItWasWhenItReadsNoVariable) {
    eval.evalInteger(compile("V1001 B1 , B2 )"));
    const std::optional<NumericProgram> program = NumericProgram::build(compile("B1 B2 +"), false);
    ASSERT_TRUE(program);
    NumericCell cell{};
    ASSERT_TRUE(eval.runNumeric(*program, cell));
    EXPECT_EQ(cell.integer, 3);
    EXPECT_EQ(eval.report().number, 1001u);
    EXPECT_EQ(eval.report().element, 6);
}

// Cases the general evaluation reports or treats in its own way: the program stops without reporting, and
// the general evaluation then reports what it always reported.
TEST_F(NumericProgramTest, ProgramsStopWhereTheGeneralEvaluationMustDecide) {
    const char* expressions[] = {
        "H1003",             // a text variable
        "H1003 B1 +",        // a text mixed with a number
        "H1006",             // an undefined variable
        "H1200",             // a number without a slot
        "V1001 B3 , B0 )",   // a subscript out of range
        "V1001 B-1 , B0 )",  // a negative subscript, compared unsigned
        "V1001 B1 )",        // too few subscripts
        "V1005 B1 , B1 )",   // too many
        "V1200 B0 )",        // a subscripted number without a slot
    };
    for (const char* text : expressions) {
        const std::optional<NumericProgram> program = NumericProgram::build(compile(text), false);
        ASSERT_TRUE(program.has_value()) << text;
        NumericCell cell{};
        EXPECT_FALSE(eval.runNumeric(*program, cell)) << text;
        EXPECT_TRUE(errors.errors.empty()) << text;
    }
}

TEST_F(NumericProgramTest, OnlyExpressionsOfNumbersBecomePrograms) {
    const char* expressions[] = {
        "",                  // empty: the general evaluation returns the last result slot
        "B1 B2",             // leaves two values
        "+",                 // an operation without operands
        "V1001 B1 , +",      // an operation that would take the placeholder
        "V1001 B1",          // a subscript left open
        ")",                 // a subscript closed that was never opened
        "M\"abc\"",          // a text
        "B1 s",              // a number made a text
        "`H1000",            // a reference
        "#V1001 B0 , B0 )",  // a subscripted reference
        "v1001",             // a whole variable
        "H10",               // a system variable a program does not read
        "V50 B0 )",          // an indirect system variable
        "H1000 ?",           // an unknown operation
    };
    for (const char* text : expressions)
        for (bool floating : {false, true})
            EXPECT_FALSE(NumericProgram::build(compile(text), floating).has_value()) << text;
}

}  // namespace
}  // namespace qalen
