// Every operation, mode and conversion of the expression evaluator in assembled scripts: each row is one
// assignment into a result array, run by the script machine, and the values are read back from the variables.
// Selectors are the assembler's choice unless a row forces one. The errors of the evaluator come from scripts
// too, with the texts the engine composes from the set's own error texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "script/assembled_script_fixture.hpp"

namespace qalen::test {
namespace {

using Value = ScriptValue;
using Check = VariableCheck;

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// Numbers fixed so the checks can name them. i34 holds 21 at [2, 1] (element 9) and 13 at [1, 3].
constexpr const char* kVariables = R"(var int ib @1000 = 5
var int ia[5] @1001
var int i34[3][4] @1002
var double db @1003 = 2.5
var double da[3] @1004
var text tb @1005 = "abc"
var text ta[4] @1006
var int ir[80] @1007
var double dr[40] @1008
var text tr[40] @1009
)";
constexpr const char* kPrologue = "    i34[2, 1] = 21\n    i34[1, 3] = 13\n    da[2] = 7.5\n";
constexpr std::uint32_t IB = 1000, IA = 1001, I34 = 1002, DB = 1003, TB = 1005, TA = 1006, IR = 1007,
                        DR = 1008, TR = 1009;

// Every body starts with the prologue and ends in a long wait, so one frame runs it once.
constexpr AssembledScript kScript{kVariables, "    wait frames=1000\n"};

std::string source(const std::string& body) {
    return kScript.sourceOf(kPrologue + body);
}

struct Row {
    std::string value;  // an expression in the assembler's language
    Value expected;     // its kind picks the result array: ir, dr or tr
    int selector = 0;   // forced evaluator selector; 0 the assembler's
};

// Assigns row k to element k of the result array of its kind, all in one script, and checks every element.
void runRows(const std::vector<Row>& rows, const std::string& setup = "") {
    std::string body = kPrologue + setup;
    std::vector<Check> checks;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const Row& r = rows[k];
        const char* array = std::holds_alternative<std::int64_t>(r.expected) ? "ir"
                            : std::holds_alternative<double>(r.expected)     ? "dr"
                                                                             : "tr";
        const std::uint32_t number = std::holds_alternative<std::int64_t>(r.expected) ? IR
                                     : std::holds_alternative<double>(r.expected)     ? DR
                                                                                      : TR;
        const std::string target = std::string(array) + "[" + std::to_string(k) + "]";
        if (r.selector != 0)
            body += "    let target = " + target + ", value(sel=" + std::to_string(r.selector) +
                    ") = " + r.value + "\n";
        else
            body += "    " + target + " = " + r.value + "\n";
        checks.push_back({number, static_cast<std::int64_t>(k), r.expected});
    }
    runAssembledCases(kScript, {{"one assignment per row", body, checks}});
}

TEST(ExpressionScripts, IntegerArithmeticAndComparisons) {
    runRows({
        {"7 / 0", 0},
        {"7 % 0", 0},
        {"-7 / 2", -3},
        {"-7 % 3", -1},
        {"7 * 3 % 4", 1},
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"-ib", -5},
        {"-9223372036854775808 / -1", kInt64Min},  // wraps instead of trapping
        {"-9223372036854775808 % -1", 0},
        {"9223372036854775807 + 1", kInt64Min},
        {"{ L -9223372036854775808 R }", kInt64Min},
        {"5000000000 * 2", 10000000000},
        {"{ W -300 }", -300},
        {"{ I 70000 }", 70000},
        {"2 < 3", 1},
        {"3 < 2", 0},
        {"2 <= 2", 1},
        {"3 <= 2", 0},
        {"2 >= 3", 0},
        {"3 >= 3", 1},
        {"3 > 2", 1},
        {"-1 > 2", 0},
        {"2 == 2", 1},
        {"2 != 2", 0},
        {"2 && 0", 0},
        {"2 && 3", 1},
        {"0 || 0", 0},
        {"0 || 5", 1},
        {"12 & 10", 8},
        {"12 | 10", 14},
        {"12 ^ 10", 6},
        {"{ B 1 , B 2 + }", 3},  // the separator does nothing
        {"{ B 1 B 2 }", 1},      // the result is the first slot
        {"$49", 999},
        {"$108", 555},
    });
}

TEST(ExpressionScripts, FloatingArithmeticAndTheFourModes) {
    runRows({
        // Floating arithmetic as a number: truncated toward zero at the end.
        {"-7.0 / 2", -3},
        {"7.0 / 0.0", 0},
        {"2.9", 2},
        {"1.0e300", kInt64Min},
        {"{ F 2.9 }", 2, 1},  // a double literal in integer arithmetic is truncated at once
        {"{ F -2.9 }", -2, 1},
        {"{ F 0.5 F 0.7 < }", 1, 2},
        {"{ F 0.5 F 0.7 < }", 0, 1},  // both literals truncate to 0
        {"{ F 0.5 F 0.5 & }", 1, 2},
        {"{ F 0.5 F 0.5 & }", 0, 1},
        {"{ F 0.5 F 0 | }", 1, 2},
        {"{ F 1.5 F 1.5 S }", 1, 2},
        {"{ F 0.5 F 0.25 ! }", 1, 2},
        // Numeric entry points by selector: 1 and 3 integer arithmetic, 2 and 4 floating.
        {"{ B 7 B 2 / B 2 * }", 6, 1},
        {"{ B 7 B 2 / B 2 * }", 7, 2},
        {"{ B 7 B 2 / B 2 * }", 6, 3},
        {"{ B 7 B 2 / B 2 * }", 7, 4},
        // Double results.
        {"7.0 / 0.0", 0.0},
        {"7.0 / 2", 3.5},
        {"-7.0 / 2", -3.5},
        {"{ B 7 B 2 / }", 3.0, 1},
        {"{ B 7 B 2 / }", 3.5, 2},
        {"{ B 7 B 2 / }", 3.0, 3},
        {"{ B 7 B 2 / }", 3.5, 4},
        {"db * 2", 5.0},
        {"ib / 2.0", 2.5},  // an integer variable in floating arithmetic
        {"7.5 % 2", 7.5},   // the integer-only operations keep their left operand
        {"12.5 & 3", 12.5},
        {"{ B 12 B 10 O }", 12.0, 2},
        {"{ B 12 B 10 ^ }", 12.0, 2},
        {"1.5 > 1", 1.0},
        {"$10", std::numbers::pi},
        // The subscript is integer arithmetic inside floating arithmetic: 5 / 2 is 2.
        {"da[5 / 2.0] * 2", 15.0},
    });
}

TEST(ExpressionScripts, TextsAndConversions) {
    const std::string a4000(4000, 'a');
    runRows(
        {
            {"\"abc\" + \"def\"", "abcdef"},
            {"tb + \"!\"", "abc!"},
            {"ta[1]", ""},
            {"ta[0] + \"" + std::string(100, 'b') + "\"", a4000},  // 4100 bytes: the left text stays
            {"ta[0] + \"" + std::string(95, 'b') + "\"", a4000 + std::string(95, 'b')},
            {"{ M \"a\" B 1 - }", "a", 3},  // arithmetic leaves the text reference alone
            {"str(7 * 6)", "42"},
            {"str(-12)", "-12"},
            {"str(2.5)", "2.500000"},
            {"str(1.0 / 3)", "0.333333"},
            {"str(7 / 2)", "3"},
            // Text entry points: selectors 1..3 integer arithmetic, 4 floating.
            {"{ B 7 B 2 / s }", "3", 1},
            {"{ B 7 B 2 / s }", "3", 2},
            {"{ B 7 B 2 / s }", "3", 3},
            {"{ B 7 B 2 / s }", "3.500000", 4},
            {"5", "", 1},  // a number is no text: the empty text
            // Escapes of text literals as another compiler may write them: \n \t \\ and a dropped backslash.
            {"{ rec 0x4D x\"22615C6E6222\" }", "a\nb"},
            {"{ rec 0x4D x\"22615C746222\" }", "a\tb"},
            {"{ rec 0x4D x\"22615C5C6222\" }", "a\\b"},
            {"{ rec 0x4D x\"22615C716222\" }", "aqb"},
            // Double-byte characters: a trail byte 0x5C is no escape, one equal to the delimiter no end.
            {"\"ソ\"", "ソ"},
            {"{ rec 0x4D x\"27835C27\" }", "ソ"},
            {"{ rec 0x4D x\"408140784040\" }", "　x"},
            {"$52[`tb]", "abc"},
            {"$127[65]", "A"},
        },
        "    ta[0] = \"" + a4000 + "\"\n");
    runRows({
        {"\"abc\" == \"abc\"", 1},
        {"\"abc\" != \"abd\"", 1},
        {"\"a\" == \"ab\"", 0},
        {"\"ソ\" == \"ソ\"", 1},
        {"{ M \"b\" M \"a\" > }", 0},  // ordering comparisons look at the numbers only
        {"num(\"0x1F\")", 31},
        {"num(\"0xff\")", 255},
        {"num(\"0xFFFFFFFFFFFFFFFF\")", -1},
        {"num(\"12\")", 12},
        {"num(\"12.7\")", 12},
        {"num(\"-3\")", -3},
        {"num(\"1.2.3\")", 1},
        {"num(\"\")", 0},
        {"{ B 4 i }", 4},             // a number stays as it is
        {"{ B 4 M \"0xZZ\" i }", 4},  // a bad hexadecimal text stops the evaluation without an error
        {"{ B 4 M \"0x1G\" i }", 4},  // every character must be a hexadecimal digit
        {"{ B 4 M \"0x12345678123456789\" i }", 4},  // at most 16 digits
        {"num(\"12.5\") + 1", 13},
        {"num(\"2.5\") * 2.0", 5},
        {"num(\"2.5\") * 2", 4},  // integer arithmetic reads "2.5" as 2
    });
    runRows({
        {"num(\"2.5\")", 2.5, 2},  // floating arithmetic reads a text with a point in full
        {"num(\"3\")", 3.0, 2},
        {"num(\"2.5\")", 2.0},
        {"num(\"0x10\")", 16.0, 2},
        {"num(\"-0.25\")", -0.25, 4},
    });
}

TEST(ExpressionScripts, SubscriptsReferencesAndIndirectVariables) {
    const std::int64_t i34 = std::int64_t{I34} << 32;
    runRows({
        {"i34[2, 1]", 21},
        {"i34[2][1]", 21},
        {"i34[1 + 1, 3 - 2]", 21},
        {"i34[ia[0] + 1, 3]", 13},
        {"`i34[2, 1]", i34 + 9},
        {"#i34[1, 3]", i34 + 7},
        {"#ib", std::int64_t{IB} << 32},
        {"`$49", 0},  // a system variable has no reference
        {"ib[]", 0},  // the whole variable pushes 0
        {"$50[`i34[2, 1]]", 21},
        {"$50[`i34, 2, 1]", 21},  // the other subscripts address an element of the referenced variable
        {"$50[`db]", 2},          // a double element is truncated
        {"$70[`tb]", 3},
        {"$70[`db]", 2},
        {"$70[`ia]", 1},
        {"$70[1005]", 3},  // a plain variable number
        {"$70[`ta[3]]", 3},
    });
    runRows({
        {"$51[`ib]", 5.0},
        {"$51[`db]", 2.5},
        {"$51[`i34, 1, 3] / 2", 6.5},
    });
}

// Commands read the variable the evaluation touched last: an assignment's target is the last variable of its
// expression, and the reference prefixes do not change that.
TEST(ExpressionScripts, TheVariableReportNamesTheLastVariable) {
    auto rig = std::make_unique<AssembledScriptRig>();
    ASSERT_TRUE(
        rig->runSource(source("    let target += ib + ia[2], value = 5\n"
                              "    let target = { H 1000 V 1001 B 3 ) + B 1 + }, value = 7\n"
                              "    let target = `ia[4], value = 9\n"
                              "    varinfo source=i34, target=ia[1] + ib, dimcount\n")));
    EXPECT_TRUE(rig->errors.errors.empty());
    for (const Check& c : std::vector<Check>{{IA, 2, 5}, {IA, 3, 7}, {IA, 4, 9}, {IB, 0, 2}, {IA, 1, 0}})
        EXPECT_EQ(rig->valueOf(c), c.expected) << c.element;
}

// A jump whose label is a constant text is found at load time; one that reads a variable is found by name
// when it runs. Both arrive.
TEST(ExpressionScripts, ConstantLabelsAreResolvedWhenTheScriptLoads) {
    auto rig = std::make_unique<AssembledScriptRig>();
    ASSERT_TRUE(
        rig->runSource(source("    tb = \"SECOND\"\n"
                              "    goto [\"FIR\" + \"ST\"]\n"
                              "    ib = 100\n"
                              "FIRST:\n"
                              "    ir[0] = 1\n"
                              "    goto [tb]\n"
                              "    ib = 200\n"
                              "SECOND:\n"
                              "    ir[1] = 2\n")));
    EXPECT_TRUE(rig->errors.errors.empty());
    const ScriptImage& image = *rig->machine.systemThread().image;
    std::vector<bool> resolved;
    for (std::uint32_t i = 0; i < image.instructionCount(); ++i)
        if (image.instruction(i).command == kJumpCommand)
            resolved.push_back(image.arguments(image.instruction(i))[0].jumpResolved());
    EXPECT_EQ(resolved, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig->valueOf({IB, 0, 0}), Value(std::int64_t{5}));
    EXPECT_EQ(rig->valueOf({IR, 0, 0}), Value(std::int64_t{1}));
    EXPECT_EQ(rig->valueOf({IR, 1, 0}), Value(std::int64_t{2}));
}

// A statement that stops the engine with its error, composed with the location of the statement; the
// variable it assigns keeps its value and the statement after it does not run.
AssembledCase errorCase(const std::string& statement, int code, const char* text) {
    constexpr int kStatementLine = 4;  // after the prologue's three
    return {"",
            kPrologue + ("    " + statement + "\n    ir[0] = 1\n"),
            {{IB, 0, 5}, {TB, 0, "abc"}, {IR, 0, 0}},
            {{code, text, kStatementLine}}};
}

TEST(ExpressionScripts, EvaluatorErrorsWithTheirTexts) {
    constexpr const char* kUnknown = "[internal error] Unknown operation in a compiled expression.";
    constexpr const char* kMixed = "A text and a number cannot be combined here.";
    constexpr const char* kCount = "The number of subscripts does not match the array's dimensions.";
    constexpr const char* kRange = "A subscript is outside the array.";
    constexpr const char* kKind = "The referenced variable is of another kind.";
    // Deeper than the value stack, and more texts than the text buffers.
    std::string deep = "ib = { ", texts = "let target = ib, value = { ";
    for (int k = 0; k < 1025; ++k) deep += "B 1 ";
    for (int k = 0; k < 1024; ++k) texts += "M \"a\" , ";
    deep += "}";
    texts += "}";
    std::vector<AssembledCase> cases = {
        errorCase(deep, 900030, kUnknown),
        errorCase(texts, 900030, kUnknown),
        errorCase("ib = { B 1 rec 0x7E x\"\" }", 900030, kUnknown),
        errorCase("ib = { B 1 rec 0x51 x\"\" }", 900030, kUnknown),
        errorCase("let target = ib, value(sel=5) = 1", 900030, kUnknown),
        errorCase("let target = ib, value(sel=0) = 1", 900030, kUnknown),
        errorCase("ib = { rec 0x42 x\"\" }", 900030, kUnknown),      // an operand too short
        errorCase("tb = { rec 0x4D x\"2261\" }", 900030, kUnknown),  // no closing delimiter
        errorCase("ib = { B 1 + }", 900030, kUnknown),               // an operand missing
        errorCase("ib = { V 1001 B 0 ) ) }", 900030, kUnknown),      // a subscript closed twice
        errorCase("ib = { M \"a\" B 1 + }", 160010, kMixed),
        errorCase("ib = { B 1 M \"a\" = }", 160010, kMixed),
        errorCase("ib = { M \"a\" B 1 ! }", 160010, kMixed),
        errorCase("ib = { V 1001 M \"x\" ) }", 160010, kMixed),
        errorCase("ib = { V 1002 B 1 ) }", 107020, kCount),
        errorCase("ib = { V 1002 B 1 , B 1 , B 1 ) }", 107020, kCount),
        errorCase("ib = { V 1000 B 0 ) }", 107020,
                  kCount),  // a variable without dimensions takes no subscript
        errorCase("ib = $50[`i34, 1]", 107020, kCount),
        errorCase("ib = { V 50 ) }", 107020, kCount),
        errorCase("ib = ia[5]", 107010, kRange),
        errorCase("ib = ia[-1]", 107010, kRange),
        errorCase("ib = i34[3, 0]", 107010, kRange),
        errorCase("ib = i34[0, 4]", 107010, kRange),
        errorCase("ib = $50[`i34, 2, 4]", 107010, kRange),
        errorCase("ib = { H 60000 }", 108010, "The variable does not exist."),
        errorCase("ib = { V 60000 B 0 ) }", 108010, "The variable does not exist."),
        errorCase("ib = $50[{ L 281474976710656 }]", 108010, "The variable does not exist."),
        errorCase("ib = num(\"12a\")", 108210, "The text cannot be read as a number."),
        errorCase("ib = num(\"1 2\")", 108210, "The text cannot be read as a number."),
        errorCase("ib = num(\"あ\")", 108210, "The text cannot be read as a number."),
        errorCase("ib = $50[`tb]", 108230, kKind),
        errorCase("tb = $52[`ib]", 108230, kKind),
        errorCase("ib = $50[`$49]", 108230, kKind),  // never a system variable
    };
    for (AssembledCase& c : cases) c.what = c.body.c_str();
    runAssembledCases(kScript, cases);
}

}  // namespace
}  // namespace qalen::test
