// Declarations and assignments in assembled scripts, run by the script machine and checked through the
// variables: the shapes and limits of declarations, the nine assignment operators for each kind of element,
// whole variables, the writable and read-only system variables, and the errors with the texts the engine
// composes from the set's own error texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "script/assembled_script_fixture.hpp"

namespace qalen::test {
namespace {

using Value = ScriptValue;
using Check = VariableCheck;

// Numbers fixed so the checks can name them; 1015 is a slot no definition gives a kind.
constexpr const char* kVariables = R"(var int ib @1000 = 5
var int ia[5] @1001
var double db @1003 = 2.5
var double da[4] @1004
var text tb @1005 = "abc"
var int a2 @1006
var double d2 @1007
var text t2 @1008
var int ir[20] @1009
var double dr[20] @1010
var text tr[4] @1011
var int hi @1020
)";
// These constants repeat the @ numbers in kVariables so the checks can name them. hi is checked by
// its number, 1020.
constexpr std::uint32_t IB = 1000, IA = 1001, DB = 1003, DA = 1004, TB = 1005, A2 = 1006, D2 = 1007,
                        T2 = 1008, IR = 1009, DR = 1010, TR = 1011;

// Every script ends in a long wait, so one frame runs each body once.
constexpr AssembledScript kScript{kVariables, "\n    wait frames=1000\n"};

// Wraps a body between the shared declarations and the closing wait.
std::string source(const std::string& body) {
    return kScript.sourceOf(body);
}

void runCases(const std::vector<AssembledCase>& cases) {
    runAssembledCases(kScript, cases);
}

// Row-major layout puts a2[2, 1] of a 3 x 4 array at 2 * 4 + 1 = 9. 7 / 2 is integer division,
// giving 3.0 in a double variable, while 7.0 / 2 gives 3.5. Sizes may be expressions, so 2 * 3 + 1
// gives 7 elements, and eight dimensions of 2 give 256.
TEST(VariableScripts, DeclarationsShapeAndFillTheVariable) {
    auto rig = std::make_unique<AssembledScriptRig>();
    ASSERT_TRUE(
        rig->runSource(source("    dim int a2[3][4] = 7\n"
                              "    a2[2, 1] = 1\n"
                              "    dim double d2[2] = 7 / 2\n"
                              "    dim double da[2] = 7.0 / 2\n"
                              "    dim text t2[2][1][3] = \"x\" + str(1)\n"
                              "    dim int ia[2 * 3 + 1] = -1\n"
                              "    dim int ib[2][2][2][2][2][2][2][2] = 3\n")));
    EXPECT_TRUE(rig->errors.errors.empty());
    const Variables& v = rig->machine.variables;
    const VariableRecord& a2 = *v.find(A2);
    EXPECT_EQ(a2.dimCount, 2);
    EXPECT_EQ(a2.elementCount, 12);
    std::vector<std::int64_t> expected(12, 7);
    expected[9] = 1;  // [2, 1] of a 3 x 4 array
    EXPECT_EQ(a2.integers, expected);
    EXPECT_EQ(v.find(D2)->doubles,
              (std::vector<double>{3.0, 3.0}));  // the value's selector picks the arithmetic
    EXPECT_EQ(v.find(DA)->doubles, (std::vector<double>{3.5, 3.5}));
    EXPECT_EQ(v.find(T2)->elementCount, 6);
    EXPECT_EQ(v.find(T2)->texts, std::vector<std::string>(6, "x1"));
    EXPECT_EQ(v.find(IA)->integers, std::vector<std::int64_t>(7, -1));
    EXPECT_EQ(v.find(IB)->dimCount, 8);
    EXPECT_EQ(v.find(IB)->elementCount, 256);

    // Declaring again replaces the shape, the kind and every value; without sizes there is one element.
    rig = std::make_unique<AssembledScriptRig>();
    // a2[1] reads 4 from the two-element redeclaration, and a2 reads 3 after the scalar one. $70
    // then reads 3 for a2 once it is a text variable, the same number the definitions file uses
    // for text kind records.
    ASSERT_TRUE(
        rig->runSource(source("    dim int a2[3][4] = 7\n"
                              "    dim int a2[2] = 4\n"
                              "    ir[0] = a2[1]\n"
                              "    dim int a2 = 3\n"
                              "    ir[1] = a2\n"
                              "    dim text a2[2]\n"
                              "    ir[2] = $70[`a2]\n"
                              "    dim int hi[2000][2000] = 9\n")));
    EXPECT_TRUE(rig->errors.errors.empty());
    const VariableRecord& again = *rig->machine.variables.find(A2);
    EXPECT_EQ(again.kind, ValueKind::Text);
    EXPECT_EQ(again.texts, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(rig->machine.variables.readInteger(IR, 0), 4);
    EXPECT_EQ(rig->machine.variables.readInteger(IR, 1), 3);
    EXPECT_EQ(rig->machine.variables.readInteger(IR, 2), 3);
    const VariableRecord& big = *rig->machine.variables.find(1020);
    // 2000 * 2000 is exactly the limit; 2000 * 2001 fails in ErrorsWithTheirTexts.
    EXPECT_EQ(big.elementCount, 4'000'000);  // the largest array there may be
    EXPECT_EQ(big.integers.back(), 9);
}

TEST(VariableScripts, IntegerElementOperators) {
    // Traced from 12: +3 gives 15, -1 gives 14, *2 gives 28, /3 gives 9 and %5 gives 4; from 12
    // again, &10 gives 8, |10 gives 14 and ^10 gives 6. Division and remainder truncate toward
    // zero, so -10 / 3 is -3 and -10 % 3 is -1. Overflow wraps, so the maximum plus 1 and the
    // minimum divided by -1 both give the minimum. `ia + 7 lies past the five elements of ia.
    runCases({
        {"all nine in turn",
         "    ia[1] = 12\n    ir[0] = ia[1]\n    ia[1] += 3\n    ir[1] = ia[1]\n    ia[1] -= 1\n"
         "    ir[2] = ia[1]\n    ia[1] *= 2\n    ir[3] = ia[1]\n    ia[1] /= 3\n    ir[4] = ia[1]\n"
         "    ia[1] %= 5\n    ir[5] = ia[1]\n    ia[1] = 12\n    ia[1] &= 10\n    ir[6] = ia[1]\n"
         "    ia[1] = 12\n    ia[1] |= 10\n    ir[7] = ia[1]\n    ia[1] = 12\n    ia[1] ^= 10\n"
         "    ir[8] = ia[1]\n",
         {{IR, 0, 12},
          {IR, 1, 15},
          {IR, 2, 14},
          {IR, 3, 28},
          {IR, 4, 9},
          {IR, 5, 4},
          {IR, 6, 8},
          {IR, 7, 14},
          {IR, 8, 6},
          {IA, 0, 0},
          {IA, 2, 0}}},
        {"division truncates toward zero",
         "    ib = -10\n    ib /= 3\n    ia[0] = -10\n    ia[0] %= 3",
         {{IB, 0, -3}, {IA, 0, -1}}},
        {"by zero nothing changes", "    ib /= 0\n    ia[0] = 7\n    ia[0] %= 0", {{IB, 0, 5}, {IA, 0, 7}}},
        {"a floating value is truncated",
         "    ib = 1\n    ib += 7.0 / 2\n    ia[0] = -2.9",
         {{IB, 0, 4}, {IA, 0, -2}}},
        {"overflow wraps",
         "    ib = 9223372036854775807\n    ib += 1\n    ia[0] = -9223372036854775808\n"
         "    ia[0] /= -1",
         {{IB, 0, std::numeric_limits<std::int64_t>::min()},
          {IA, 0, std::numeric_limits<std::int64_t>::min()}}},
        {"the whole variable takes the value, whatever the operator",
         "    ia[] += 9\n    ib[] = 4",
         {{IA, 0, 9}, {IA, 4, 9}, {IB, 0, 4}}},
        // A reference past the variable's last element names an element that takes nothing.
        {"an element outside the variable",
         "    $50[`ia + 7] = 3\n    $50[`ia + 4] = 6",
         {{IA, 4, 6}, {IA, 0, 0}}},
    });
}

TEST(VariableScripts, DoubleElementOperators) {
    // A divisor of 0.5 truncates to 0, so it leaves the element unchanged like a divisor of 0. 7 /
    // 2 stays integer division before the result becomes 3.0. da[] -= 1.25 stores 1.25 into every
    // element rather than subtracting it.
    runCases({
        {"all nine in turn",
         "    db = 7.5\n    dr[0] = db\n    db += 2.0\n    dr[1] = db\n    db -= 4.0\n    dr[2] = db\n"
         "    db *= 3.0\n    dr[3] = db\n    db /= 2.0\n    dr[4] = db\n    db %= 2.9\n    dr[5] = db\n"
         "    db = 3.7\n    db &= 1.2\n    dr[6] = db\n    db = 4.9\n    db |= 1.9\n    dr[7] = db\n"
         "    db = 7.1\n    db ^= 2.8\n    dr[8] = db\n",
         {{DR, 0, 7.5},
          {DR, 1, 9.5},
          {DR, 2, 5.5},
          {DR, 3, 16.5},
          {DR, 4, 8.25},
          {DR, 5, 0.0},
          {DR, 6, 1.0},
          {DR, 7, 5.0},
          {DR, 8, 5.0}}},
        {"by zero nothing changes",
         "    db /= 0.0\n    da[0] = 7.5\n    da[0] %= 0.5\n    da[1] = 7.5\n    da[1] %= 0",
         {{DB, 0, 2.5}, {DA, 0, 7.5}, {DA, 1, 7.5}}},
        {"an integer value", "    db = 7 / 2\n    da[0] = 1\n    da[0] += 2", {{DB, 0, 3.0}, {DA, 0, 3.0}}},
        {"the whole variable", "    da[] -= 1.25", {{DA, 0, 1.25}, {DA, 3, 1.25}}},
    });
}

TEST(VariableScripts, TextElementsAndTheLengthLimit) {
    const std::string a4000(4000, 'a');
    // 4000 + 100 = 4100 bytes exceeds 4095, so tr[0] keeps its 4000 bytes, while 4000 + 95 = 4095
    // fits exactly.
    runCases({
        {"= and +=",
         "    tb += \"def\"\n    tr[0] = \"x\"\n    tr[0] += str(12)",
         {{TB, 0, "abcdef"}, {TR, 0, "x12"}}},
        {"a joined text longer than 4095 bytes leaves the element",
         "    tr[0] = \"" + a4000 + "\"\n    tr[0] += \"" + std::string(100, 'b') + "\"\n    tr[1] = \"" +
             a4000 + "\"\n    tr[1] += \"" + std::string(95, 'b') + "\"",
         {{TR, 0, a4000}, {TR, 1, a4000 + std::string(95, 'b')}}},
        {"a number is no text", "    let target = tb, value(sel=1) = 5", {{TB, 0, ""}}},
        {"the whole variable", "    tr[] = \"all\"", {{TR, 0, "all"}, {TR, 3, "all"}}},
    });
}

TEST(VariableScripts, SystemVariablesThatTakeAssignments) {
    // Through $50, ia[1] goes 0 + 5 = 5, then 5 * 3 = 15. db was 2.5, so the 2.0 it reads after +=
    // shows that $51 stores the value as =. The read-only $10 keeps reading pi.
    runCases({
        {"integer parameters take all nine operators",
         "    call F(12, 1.5)\n    goto END\nF:\n    $53[1] += 3\n    ir[0] = $53[1]\n    $53[1] -= 1\n"
         "    ir[1] = $53[1]\n    $53[1] *= 2\n    ir[2] = $53[1]\n    $53[1] /= 3\n    ir[3] = $53[1]\n"
         "    $53[1] %= 5\n    ir[4] = $53[1]\n    $53[1] &= 6\n    ir[5] = $53[1]\n    $53[1] |= 3\n"
         "    ir[6] = $53[1]\n    $53[1] ^= 5\n    ir[7] = $53[1]\n    $53[1] /= 0\n    ir[8] = $53[1]\n"
         "    $53[1] = 40\n    ir[9] = $53[1]\n"
         // Double parameters take = += -= *= /= and ignore the others.
         "    $54[1] += 1.0\n    dr[0] = $54[1]\n    $54[1] -= 0.5\n    dr[1] = $54[1]\n    $54[1] *= 4.0\n"
         "    dr[2] = $54[1]\n    $54[1] /= 2.0\n    dr[3] = $54[1]\n    $54[1] %= 3.0\n    dr[4] = $54[1]\n"
         "    $54[1] ^= 1.0\n    dr[5] = $54[1]\n    $54[1] = 0.25\n    dr[6] = $54[1]\n"
         "    return\nEND:",
         {{IR, 0, 15},
          {IR, 1, 14},
          {IR, 2, 28},
          {IR, 3, 9},
          {IR, 4, 4},
          {IR, 5, 4},
          {IR, 6, 7},
          {IR, 7, 2},
          {IR, 8, 2},
          {IR, 9, 40},
          {DR, 0, 2.5},
          {DR, 1, 2.0},
          {DR, 2, 8.0},
          {DR, 3, 4.0},
          {DR, 4, 4.0},
          {DR, 5, 4.0},
          {DR, 6, 0.25}}},
        {"the indirect variables write through their reference",
         "    $50[`ia[1]] += 5\n    $50[`ia[1]] *= 3\n    $51[`db] += 2.0\n    $52[`tb] += \"x\"\n"
         "    $50[`ia, 2] = 8\n    $51[`da, 3] = 0.5",
         {{IA, 1, 15}, {DB, 0, 2.0}, {TB, 0, "abcx"}, {IA, 2, 8}, {DA, 3, 0.5}}},  // 51 always stores as =
        {"a read-only double ignores assignments",
         "    $10 = 3.0\n    dr[0] = $10",
         {{DR, 0, std::numbers::pi}}},
    });
}

// A statement that ends the script's run with an error located at it: the statement after it does not run
// and the variables in `unchanged` keep their values.
AssembledCase errorCase(const std::string& statement, int code, const char* text,
                        std::vector<Check> unchanged = {}) {
    // ir[0] staying 0 proves that the statement after the failing one never ran.
    unchanged.push_back({IR, 0, std::int64_t{0}});
    // The expected error carries the code, the composed text and 1, the first statement of the
    // body.
    return {"", "    " + statement + "\n    ir[0] = 1\n", unchanged, {{code, text, 1}}};
}

void runErrorCases(std::vector<AssembledCase> cases) {
    // Each name points into its own body, which stays alive and in place because the vector is not
    // resized afterwards and runCases takes it by reference.
    for (AssembledCase& c : cases) c.what = c.body.c_str();
    runCases(cases);
}

TEST(VariableScripts, ErrorsWithTheirTexts) {
    // These are the engine texts the error codes are expected to carry: 101100, 101110, 101140,
    // 101150 and 108230 in that order.
    constexpr const char* kTooMany = "An array may hold at most 4000000 elements.";
    constexpr const char* kNone = "An array must hold at least one element.";
    constexpr const char* kWrongKind =
        "The value does not suit the variable (a number for a text variable, a text for a number variable, "
        "or an "
        "operator texts do not have).";
    constexpr const char* kReadOnly = "This system variable cannot be assigned.";
    constexpr const char* kIndirect = "The referenced variable is of another kind.";
    const std::vector<Check> ibFive = {{IB, 0, 5}, {IB, 0, 5}};
    std::vector<AssembledCase> cases = {
        errorCase("dim int ib[2000][2001] = 1", 101100, kTooMany, ibFive),
        errorCase("dim double db[4000001]", 101100, kTooMany, {{DB, 0, 2.5}}),
        errorCase("dim int ib[0] = 1", 101110, kNone, ibFive),
        errorCase("dim text tb[3][0]", 101110, kNone, {{TB, 0, "abc"}}),
        errorCase("let target = { v 1015 }, value = 1", 101140, kWrongKind),  // a variable without a kind
        errorCase("let target = { H 1015 }, value = 1", 101140, kWrongKind),
        errorCase("$108 = 1", 101150, kReadOnly),
        errorCase("$49 += 1", 101150, kReadOnly),
        errorCase("$12[1] = \"x\"", 101150, kReadOnly),
        errorCase("$70[`ib] = 1", 101150, kReadOnly),
        errorCase("$50[`db] = 1", 108230, kIndirect, {{DB, 0, 2.5}}),  // 50 writes integer variables only
        errorCase("$51[`ib] = 1.0", 108230, kIndirect, ibFive),
        errorCase("$52[`ib] = \"x\"", 108230, kIndirect, ibFive),
        errorCase("$50[`$49] = 1", 108230, kIndirect),
    };
    // Texts take = and += only.
    for (const char* op : {"-=", "*=", "/=", "%=", "&=", "|=", "^="})
        cases.push_back(errorCase(std::string("let target ") + op + " tb, value = \"x\"", 101140, kWrongKind,
                                  {{TB, 0, "abc"}}));
    runErrorCases(std::move(cases));
}

// Installed in command slot 15, it makes check15 throw as if an allocation had failed.
int runsOutOfMemory(ScriptMachine&) {
    throw std::bad_alloc();
}

// A command that cannot get its memory stops the engine with the out-of-memory error, located like any other.
TEST(VariableScripts, RunningOutOfMemoryIsReportedWhereItHappened) {
    // ib = 6 runs, check15 then throws, so ib = 7 never runs. The error 100010 is located at
    // statement 2.
    runCases({{"out of memory in the second statement",
               "    ib = 6\n    check15 value=1\n    ib = 7\n",
               {{IB, 0, 6}},
               {{100010, "メモリ不足です。", 2}},
               {},
               1,
               {},
               [](AssembledScriptRig& rig) { rig.machine.commands.slots[15] = runsOutOfMemory; },
               true,
               std::nullopt,
               [](AssembledScriptRig& rig) {
                   rig.frame();  // the engine stopped: nothing more runs
                   // ib still holds 6 after a further frame.
                   EXPECT_EQ(rig.valueOf({IB, 0, 0}), Value(std::int64_t{6}));
               }}});
}

}  // namespace
}  // namespace qalen::test
