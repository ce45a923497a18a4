/*
 * Exercises Assignments, which declares script variables and assigns to them, through a fixture
 * that compiles shape, target and value expressions from test strings and passes them with
 * selector bytes. Each test calls declare or assign and then inspects the Variables records or the
 * system-variable context directly. Successful calls return 0 and failing ones return -1, and the
 * tests expect RecordingErrors to gain one code for each failure. The fixture members are built in
 * declaration order, so errors exists before Variables, and both exist before Evaluator and
 * Assignments, which take them in their constructors.
 */
#include "script/assignment.hpp"

#include "script/builtin_system_variables.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_test_support.hpp"

namespace qalen {
namespace {

using test::compile;

class AssignmentTest : public ::testing::Test {
  protected:
    // Creates 1099 variable slots. The tests use numbers up to 1200, and the declaration of 1200
    // is expected to fail.
    void SetUp() override { vars.createSlots(1099); }

    // Compiles the shape and value strings. The value goes in with its selector byte, which the
    // tests vary to pick the arithmetic it is evaluated with. Both compiled expressions are
    // locals, so the call has to be done with them before this helper returns.
    int declare(ValueKind kind, const char* shape, const char* value, std::uint8_t selector = 1) {
        CompiledExpression s = compile(shape), v = compile(value);
        return assignments.declare(kind, s, {&v, selector});
    }
    // Works like declare, except that the target also carries a selector and op is the operator
    // byte, 0 to 8 in these tests.
    int assign(const char* target, std::uint8_t op, const char* value, std::uint8_t valueSelector = 1,
               std::uint8_t targetSelector = 1) {
        CompiledExpression t = compile(target), v = compile(value);
        return assignments.assign({&t, targetSelector}, op, {&v, valueSelector});
    }

    // Declared first so it already exists when Variables and Evaluator are built from it.
    test::RecordingErrors errors;
    Variables vars{errors};
    Evaluator eval{vars, errors};
    Assignments assignments{eval, vars};
};

TEST_F(AssignmentTest, DeclarationsShapeAndFillTheVariable) {
    ASSERT_EQ(declare(ValueKind::Integer, "H1000 B3 B4", "B7"), 0);
    const VariableRecord& r = *vars.find(1000);
    EXPECT_EQ(r.kind, ValueKind::Integer);
    EXPECT_EQ(r.dimCount, 2);
    EXPECT_EQ(r.elementCount, 12);
    // A 3 x 4 shape gives 12 elements over two dimensions, and every element takes the value 7.
    EXPECT_EQ(r.integers, std::vector<std::int64_t>(12, 7));
    // Element [2, 1] of a 3 x 4 array is element 9.
    ASSERT_EQ(assign("V1000 B2 , B1 )", 0, "B1"), 0);
    // 2 x 4 + 1 = 9, so indices are row-major with the last index running fastest.
    EXPECT_EQ(r.integers[9], 1);
    // Declaring again with another shape replaces every value.
    ASSERT_EQ(declare(ValueKind::Integer, "H1000 B2", "B-1"), 0);
    EXPECT_EQ(r.integers, (std::vector<std::int64_t>{-1, -1}));
    ASSERT_EQ(declare(ValueKind::Integer, "H1000", "B3"), 0);
    EXPECT_EQ(r.dimCount, 0);
    EXPECT_EQ(r.elementCount, 1);
    // The value's selector picks its arithmetic.
    ASSERT_EQ(declare(ValueKind::Double, "H1001 B2", "B7 B2 /", 2), 0);
    // Selector 2 divides as doubles, 7 / 2 = 3.5. With selector 1 below, the same expression gives
    // the integer quotient 3, even in a double variable.
    EXPECT_EQ(vars.find(1001)->doubles, (std::vector<double>{3.5, 3.5}));
    ASSERT_EQ(declare(ValueKind::Double, "H1001", "B7 B2 /", 1), 0);
    EXPECT_EQ(vars.find(1001)->doubles, (std::vector<double>{3.0}));
    ASSERT_EQ(declare(ValueKind::Integer, "H1001", "F2.5 F2 *", 4), 0);
    // Selector 4 evaluates 2.5 * 2 = 5.0, which is stored as the integer 5.
    EXPECT_EQ(vars.find(1001)->integers, (std::vector<std::int64_t>{5}));
    ASSERT_EQ(declare(ValueKind::Text, "H1002 B2", "M\"x\" B1 s +"), 0);
    // The value appends the text of 1 to x, so both elements hold x1.
    EXPECT_EQ(vars.find(1002)->texts, (std::vector<std::string>{"x1", "x1"}));
    // Dimensions may be computed.
    ASSERT_EQ(declare(ValueKind::Integer, "H1003 B2 B3 * B1 +", "B0"), 0);
    // 2 * 3 + 1 = 7 elements in a single dimension.
    EXPECT_EQ(vars.find(1003)->elementCount, 7);
    EXPECT_TRUE(errors.errors.empty());
}

// Each failing declaration returns -1, records one code and leaves the earlier declaration of 1000
// as it was.
TEST_F(AssignmentTest, DeclarationErrors) {
    ASSERT_EQ(declare(ValueKind::Integer, "H1000 B2", "B5"), 0);
    // A zero size and a negative size fail with different codes, as the list at the end shows.
    EXPECT_EQ(declare(ValueKind::Integer, "H1000 B0", "B1"), -1);
    EXPECT_EQ(declare(ValueKind::Integer, "H1000 B-1", "B1"), -1);
    EXPECT_EQ(declare(ValueKind::Integer, "H1000 I2000 I2001", "B1"), -1);
    // Adding a text to an integer makes the value fail.
    EXPECT_EQ(declare(ValueKind::Integer, "H1000 B2", "B1 M\"a\" +"), -1);
    // 1200 lies past the 1099 slots made in SetUp.
    EXPECT_EQ(declare(ValueKind::Integer, "H1200 B2", "B1"), -1);
    EXPECT_EQ(errors.codes(), (std::vector<int>{101110, 101100, 101100, 160010, 108010}));
    EXPECT_EQ(vars.find(1000)->integers, (std::vector<std::int64_t>{5, 5}));  // untouched by the failures
}

// Runs operators 0 to 8 on element 1 of a two-element integer variable and checks that element 0
// stays 0 each time.
TEST_F(AssignmentTest, IntegerElementOperators) {
    struct Case {
        std::uint8_t op;
        std::int64_t before, value, after;
    };
    // Traced: 4 divides truncating toward zero, so -10 / 3 = -3, and 5 takes the remainder, 10 % 3
    // = 1. Operators 6, 7 and 8 act on bits: 12 & 10 = 8, 12 | 10 = 14 and 12 ^ 10 = 6. A zero
    // value leaves the element unchanged under 4 and 5.
    const Case cases[] = {
        {0, 10, 3, 3}, {1, 10, 3, 13}, {2, 10, 3, 7},   {3, 10, 3, 30}, {4, 10, 3, 3},  {4, -10, 3, -3},
        {5, 10, 3, 1}, {6, 12, 10, 8}, {7, 12, 10, 14}, {8, 12, 10, 6}, {4, 10, 0, 10}, {5, 10, 0, 10},
    };
    declare(ValueKind::Integer, "H1000 B2", "B0");
    for (const Case& c : cases) {
        vars.storeInteger(1000, 1, c.before);
        // Builds an integer literal such as L-10 from the case value.
        std::string value = "L";
        value += std::to_string(c.value);
        ASSERT_EQ(assign("V1000 B1 )", c.op, value.c_str()), 0);
        EXPECT_EQ(vars.readInteger(1000, 1), c.after) << int(c.op) << " " << c.before << " " << c.value;
        EXPECT_EQ(vars.readInteger(1000, 0), 0);
    }
    // A floating value selector truncates the value toward zero.
    vars.storeInteger(1000, 1, 1);
    // Under selector 2, 7 / 2 = 3.5; it is truncated to 3 and added to 1.
    ASSERT_EQ(assign("V1000 B1 )", 1, "B7 B2 /", 2), 0);
    EXPECT_EQ(vars.readInteger(1000, 1), 4);
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(AssignmentTest, DoubleElementOperators) {
    struct Case {
        std::uint8_t op;
        double before, value, after;
    };
    // Operators 5 to 8 work on truncated integers: 7 % 2 = 1, 3 & 1 = 1, 4 | 1 = 5 and 7 ^ 2 = 5.
    // A value of 0.5 truncates to 0, so 5 leaves 7.5, and dividing by 0.0 leaves it as well.
    const Case cases[] = {
        {0, 7.5, 2.0, 2.0},  {1, 7.5, 2.0, 9.5}, {2, 7.5, 2.0, 5.5}, {3, 7.5, 2.0, 15.0},
        {4, 7.5, 2.0, 3.75}, {4, 7.5, 0.0, 7.5}, {5, 7.5, 2.9, 1.0}, {5, 7.5, 0.5, 7.5},
        {6, 3.7, 1.2, 1.0},  {7, 4.9, 1.9, 5.0}, {8, 7.1, 2.8, 5.0},
    };
    declare(ValueKind::Double, "H1001", "F0", 2);
    for (const Case& c : cases) {
        vars.storeDouble(1001, 0, c.before);
        std::string value = "F";
        // std::to_string writes six decimals, so 2.9 reaches the script as 2.900000.
        value += std::to_string(c.value);
        ASSERT_EQ(assign("H1001", c.op, value.c_str(), 2), 0);
        EXPECT_DOUBLE_EQ(vars.readDouble(1001, 0), c.after) << int(c.op) << " " << c.before << " " << c.value;
    }
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(AssignmentTest, TextElements) {
    declare(ValueKind::Text, "H1002 B2", "M\"ab\"");
    // Operator 1 appends to a text element.
    ASSERT_EQ(assign("V1002 B1 )", 1, "M\"cd\""), 0);
    EXPECT_EQ(vars.readText(1002, 1), "abcd");
    // The value is the integer 12 turned into text.
    ASSERT_EQ(assign("V1002 B0 )", 0, "B12 s"), 0);
    EXPECT_EQ(vars.readText(1002, 0), "12");
    // Appending beyond 4095 bytes leaves the element unchanged.
    vars.storeText(1002, 0, std::string(4000, 'a'));
    std::string hundred = "M\"";
    hundred.append(100, 'b').append("\"");
    // 4000 + 100 bytes would exceed 4095, so the append is dropped without an error.
    ASSERT_EQ(assign("V1002 B0 )", 1, hundred.c_str()), 0);
    EXPECT_EQ(vars.readText(1002, 0), std::string(4000, 'a'));
    EXPECT_TRUE(errors.errors.empty());
    // Operators 2 to 8 each fail on text with the same code, one code per call.
    for (std::uint8_t op = 2; op <= 8; ++op) EXPECT_EQ(assign("V1002 B0 )", op, "M\"x\""), -1) << int(op);
    EXPECT_EQ(errors.codes(), std::vector<int>(7, 101140));
}

TEST_F(AssignmentTest, WholeVariablesAndMismatches) {
    declare(ValueKind::Integer, "H1000 B3", "B1");
    declare(ValueKind::Text, "H1002 B2", "M\"a\"");
    ASSERT_EQ(assign("v1000", 1, "B9"), 0);  // the operator is not used for a whole variable
    EXPECT_EQ(vars.find(1000)->integers, (std::vector<std::int64_t>{9, 9, 9}));
    // Operator 0 on a whole text variable sets every element.
    ASSERT_EQ(assign("v1002", 0, "M\"z\""), 0);
    EXPECT_EQ(vars.find(1002)->texts, (std::vector<std::string>{"z", "z"}));
    // Elements outside the variable take nothing, without an error.
    ASSERT_EQ(declare(ValueKind::Integer, "H1004", "B0"), 0);
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(assign("v1003", 0, "B1"), -1);  // undefined variable
    EXPECT_EQ(assign("H1003", 0, "B1"), -1);  // undefined variable, one element
    // Operator 9 is past the last operator, 8.
    EXPECT_EQ(assign("H1000", 9, "B1"), -1);  // no such operator
    // Integer plus text fails in the value, not in the target.
    EXPECT_EQ(assign("H1000", 0, "M\"a\" B1 +"), -1);
    // The three rejected targets share one code, and the bad value gives another.
    EXPECT_EQ(errors.codes(), (std::vector<int>{101140, 101140, 101140, 160010}));
    // The failures leave element 0 at the 9 stored by the whole-variable assignment.
    EXPECT_EQ(vars.readInteger(1000, 0), 9);
}

// A context for the call parameters, the only writable system variables the script machine owns.
class ParametersContext : public SystemVariableContext {
  public:
    platform::LocalDateTime localTime() override { return {}; }
    platform::LocalDateTime startTime() override { return {}; }
    std::uint32_t timeGetTime() override { return 0; }
    std::int64_t scriptTimer(int) override { return 0; }
    std::int64_t osVersionCode() override { return 90; }
    std::uint64_t frameCount() override { return 0; }
    std::uint64_t threadPassCount() override { return 0; }
    std::int64_t scriptListValue() override { return 0; }
    std::span<const std::string> arguments() override { return {}; }
    int argumentCount() override { return 0; }
    // Only callParameters gives real storage; every other member returns an empty or fixed value.
    CallValues* callParameters() override { return &params; }
    const CallValues* returnValues() override { return nullptr; }
    ThreadParameters* threadParameters() override { return nullptr; }
    std::int64_t innermostLoopCounter() override { return 0; }
    CallValues params;
};

TEST_F(AssignmentTest, SystemVariables) {
    ParametersContext ctx;
    ctx.params.integerCount = 2;
    ctx.params.integers[1] = 10;
    ctx.params.doubleCount = 1;
    ctx.params.doubles[0] = 1.5;
    // Registers the built-in system variables against ctx, so that reads and writes of 53 and 54
    // reach ctx.params.
    defineBuiltinSystemVariables(vars.system(), ctx);
    // These declarations give the system numbers a kind and shape for the expressions, but they do
    // not write the value: integers[1] is still 10 below.
    declare(ValueKind::Integer, "H53 B17", "B0");
    declare(ValueKind::Double, "H54 B17", "B0");
    declare(ValueKind::Double, "H10", "B0");
    declare(ValueKind::Integer, "H108", "B0");
    declare(ValueKind::Text, "H12 B9", "M\"\"");
    ASSERT_EQ(assign("V53 B2 )", 5, "B4"), 0);  // integer parameters take every operator
    // Element 2 of 53 maps to integers[1], and operator 5 gives 10 % 4 = 2.
    EXPECT_EQ(ctx.params.integers[1], 2);
    ASSERT_EQ(assign("V53 B2 )", 4, "B0"), 0);
    // Dividing by zero leaves the 2 in place.
    EXPECT_EQ(ctx.params.integers[1], 2);
    ASSERT_EQ(assign("V54 B1 )", 3, "F2", 2), 0);
    // Element 1 of 54 maps to doubles[0], and 1.5 * 2 = 3.0.
    EXPECT_EQ(ctx.params.doubles[0], 3.0);
    ASSERT_EQ(assign("V54 B1 )", 5, "F2", 2), 0);  // not an operator 54 takes: ignored
    EXPECT_EQ(ctx.params.doubles[0], 3.0);
    ASSERT_EQ(assign("H10", 0, "F3", 2), 0);  // read-only doubles ignore assignments
    EXPECT_TRUE(errors.errors.empty());
    // 108, a text element of 12 and 70 each refuse the assignment with the same code.
    EXPECT_EQ(assign("H108", 0, "B1"), -1);
    EXPECT_EQ(assign("V12 B1 )", 0, "M\"x\""), -1);
    EXPECT_EQ(assign("H70", 0, "B1"), -1);
    EXPECT_EQ(errors.codes(), (std::vector<int>{101150, 101150, 101150}));
}

TEST_F(AssignmentTest, IndirectSystemVariablesAssignThroughTheReference) {
    declare(ValueKind::Integer, "H1000 B3", "B1");
    declare(ValueKind::Double, "H1001", "F0.5", 2);
    declare(ValueKind::Text, "H1002", "M\"a\"");
    // 50 refers to element 2 of integer variable 1000, so operator 1 adds 5 to its 1.
    ASSERT_EQ(assign("V50 `V1000 B2 ) )", 1, "B5"), 0);
    EXPECT_EQ(vars.readInteger(1000, 2), 6);
    ASSERT_EQ(assign("V51 `H1001 )", 1, "F2", 2), 0);  // 51 always stores as `=`
    EXPECT_EQ(vars.readDouble(1001, 0), 2.0);
    ASSERT_EQ(assign("V52 `H1002 )", 1, "M\"b\""), 0);
    // 52 refers to a text, so operator 1 appends b.
    EXPECT_EQ(vars.readText(1002, 0), "ab");
    EXPECT_TRUE(errors.errors.empty());
    // A kind mismatch between the indirect number and the variable it refers to gives one shared
    // code, and 70 gives the same code as the refusals in the test above.
    EXPECT_EQ(assign("V50 `H1001 )", 0, "B1"), -1);
    EXPECT_EQ(assign("V52 `H1000 )", 0, "M\"x\""), -1);
    EXPECT_EQ(assign("V70 `H1000 )", 0, "B1"), -1);
    EXPECT_EQ(errors.codes(), (std::vector<int>{108230, 108230, 101150}));
}

}  // namespace
}  // namespace qalen
