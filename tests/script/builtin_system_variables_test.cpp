/*
 * Checks the built-in system variables. defineBuiltinSystemVariables binds numbers in a
 * SystemVariables table to a SystemVariableContext, and a read of a number and element is answered
 * from that context when it is made. A fake context returns fixed times, timers, arguments and
 * call, return and thread values, and its hasThread flag turns the thread-bound parts off. The
 * tests read numbers directly, through compiled expressions after defining their kinds, through
 * the notice for pending numbers, and against the table that findSystemVariable returns.
 */
#include "script/builtin_system_variables.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "script/evaluator.hpp"
#include "script/script_test_support.hpp"
#include "script/system_variable_table.hpp"

namespace qalen {
namespace {

class FakeContext : public SystemVariableContext {
  public:
    platform::LocalDateTime localTime() override { return now; }
    platform::LocalDateTime startTime() override { return start; }
    // The values are chosen so each answer can be told apart: this one lies above the int32 range,
    // and scriptTimer gives timer * 100.
    std::uint32_t timeGetTime() override { return 0xFFFFFFF0u; }
    std::int64_t scriptTimer(int timer) override { return timer * 100; }
    std::int64_t osVersionCode() override { return 90; }
    std::uint64_t frameCount() override { return 120; }
    std::uint64_t threadPassCount() override { return 121; }
    std::int64_t scriptListValue() override { return 77; }
    std::span<const std::string> arguments() override { return args; }
    int argumentCount() override { return 2; }
    // When hasThread is false, these three getters return null, and the affected numbers then read
    // zero.
    CallValues* callParameters() override { return hasThread ? &params : nullptr; }
    const CallValues* returnValues() override { return hasThread ? &returns : nullptr; }
    ThreadParameters* threadParameters() override { return hasThread ? &thread : nullptr; }
    std::int64_t innermostLoopCounter() override { return 3; }

    platform::LocalDateTime now{2026, 12, 24, 4, 18, 30, 15, 250};
    platform::LocalDateTime start{2026, 11, 1, 0, 9, 0, 0, 0};
    // Nine arguments, six of them empty, while argumentCount reports 2.
    std::vector<std::string> args{"z:\\game\\qalen.exe", "-x", "y", "", "", "", "", "", ""};
    CallValues params, returns;
    ThreadParameters thread;
    bool hasThread = true;
};

class BuiltinSystemVariablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vars.createSlots(1000);
        ctx.params.integerCount = 3;
        ctx.params.integers = {1, 2, 3};
        // Marks the first and third parameters as given, so 56 reads 1, 0 and 1 for elements 1 to
        // 3.
        ctx.params.integerGiven[0] = ctx.params.integerGiven[2] = true;
        ctx.params.textCount = 1;
        ctx.params.texts[0] = std::string(1, 'p');
        ctx.params.textGiven[0] = true;
        ctx.params.doubleCount = 1;
        ctx.params.doubles[0] = 0.25;
        ctx.returns.integerCount = 1;
        ctx.returns.integers[0] = 42;
        ctx.returns.integerGiven[0] = true;
        ctx.returns.doubleCount = 2;
        ctx.returns.doubles[1] = 4.5;
        ctx.thread.integers[15] = 16;
        ctx.thread.doubles[0] = 1.5;
        ctx.thread.texts[9] = std::string("ten");
        // Definition comes last. The answers come from ctx when read, so tests can still change it
        // afterwards, as the hasThread switch shows.
        defineBuiltinSystemVariables(vars.system(), ctx);
    }
    test::RecordingErrors errors;
    Variables vars{errors};
    FakeContext ctx;
};

TEST_F(BuiltinSystemVariablesTest, Integers) {
    struct Case {
        std::uint32_t number;
        std::int64_t element, expected;
    };
    // Traced: number 0 gives the now fields at elements 0 to 7 and the start fields from 8 on, so
    // element 12 is the fifth start field, 9. Number 1 gives timeGetTime at element 0 and k * 100
    // for k from 1 to 4. 53 and 67 are 1-based, so 53[1] = integers[0] and 67[16] =
    // thread.integers[15]. Elements out of range and unused numbers such as 8 and 999 read 0.
    const Case cases[] = {
        {0, 0, 2026},  {0, 1, 12},         {0, 2, 24},   {0, 3, 4},   {0, 4, 18},    {0, 5, 30},
        {0, 6, 15},    {0, 7, 250},        {0, 8, 2026}, {0, 9, 11},  {0, 12, 9},    {0, 16, 0},
        {0, -1, 0},    {1, 0, 0xFFFFFFF0}, {1, 1, 100},  {1, 4, 400}, {1, 5, 0},     {2, 0, 90},
        {13, 0, 2},    {48, 0, 3},         {49, 0, 999}, {53, 1, 1},  {53, 3, 3},    {53, 4, 0},
        {53, 0, 0},    {53, 17, 0},        {56, 1, 1},   {56, 2, 0},  {56, 3, 1},    {57, 0, 3},
        {58, 0, 1},    {59, 0, 1},         {60, 1, 42},  {63, 1, 1},  {63, 2, 0},    {64, 0, 1},
        {65, 0, 2},    {66, 0, 0},         {67, 16, 16}, {67, 17, 0}, {108, 0, 555}, {109, 0, 120},
        {110, 0, 121}, {111, 0, 100},      {124, 0, 77}, {8, 0, 0},   {999, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vars.system().readInteger(c.number, c.element), c.expected)
            << c.number << "[" << c.element << "]";
    // 10 reads as pi. 54, 61 and 68 are 1-based like their integer neighbours, so 61[2] is
    // returns.doubles[1].
    EXPECT_EQ(vars.system().readDouble(10, 0), std::numbers::pi);
    EXPECT_EQ(vars.system().readDouble(54, 1), 0.25);
    EXPECT_EQ(vars.system().readDouble(61, 2), 4.5);
    EXPECT_EQ(vars.system().readDouble(68, 1), 1.5);
    // Thread-bound numbers read 0 once the context has no thread.
    ctx.hasThread = false;
    EXPECT_EQ(vars.system().readInteger(53, 1), 0);
    EXPECT_EQ(vars.system().readInteger(57, 0), 0);
    EXPECT_EQ(vars.system().readDouble(68, 1), 0.0);
}

TEST_F(BuiltinSystemVariablesTest, Texts) {
    struct Case {
        std::uint32_t number;
        std::int64_t element;
        std::string expected;
    };
    // 12 indexes the argument list, and 55 and 69 are 1-based. 127 turns its element into a
    // character: 0x41 gives one byte, 0x82A0 gives two bytes with the high byte first, and 0 gives
    // an empty text.
    const Case cases[] = {
        {12, 0, "z:\\game\\qalen.exe"},
        {12, 1, "-x"},
        {12, 8, ""},
        {12, 9, ""},
        {12, -1, ""},
        {55, 1, "p"},
        {55, 2, ""},
        {69, 10, "ten"},
        {127, 0x41, "A"},
        {127, 0x82A0, "\x82\xA0"},
        {127, 0, ""},
        {129, 0, "S0"},
        {130, 0, ""},
    };
    std::string out;
    for (const Case& c : cases) {
        vars.system().readText(c.number, c.element, out);
        // untilNul keeps only the part of out before its first NUL.
        EXPECT_EQ(std::string(untilNul(out)), c.expected) << c.number << "[" << c.element << "]";
    }
}

TEST_F(BuiltinSystemVariablesTest, ReadThroughExpressionsByTheDefinedKind) {
    // System variables are read with the kind and dimensions their definitions gave them.
    vars.defineInteger(0, 1, Dimensions{16}, 0);
    vars.defineDouble(10, 0, Dimensions{}, 0.0);
    vars.defineText(12, 1, Dimensions{9}, "");
    vars.defineText(127, 1, Dimensions{65536}, "");
    Evaluator eval(vars, errors);
    EXPECT_EQ(eval.evalInteger(test::compile("V0 B1 )")), 12);  // the month in December
    EXPECT_DOUBLE_EQ(eval.evalDouble(test::compile("H10")), std::numbers::pi);
    std::string out;
    // evalText returns the length, which is 2 for -x.
    EXPECT_EQ(eval.evalText(out, test::compile("V12 B1 )")), 2u);
    EXPECT_EQ(out, "-x");
    EXPECT_EQ(vars.find(12)->texts[1], "-x");  // the computed text is kept in the variable's own element
    // 33440 is 0x82A0, the two-byte character also checked in Texts.
    EXPECT_EQ(eval.evalText(out, test::compile("V127 I33440 )")), 2u);
    EXPECT_EQ(out, "\x82\xA0");
    EXPECT_TRUE(errors.errors.empty());
    // Element 16 is past the 16 elements defined for number 0, so the read records one error.
    eval.evalInteger(test::compile("V0 B16 )"));
    EXPECT_EQ(errors.codes(), std::vector<int>{107010});
}

TEST_F(BuiltinSystemVariablesTest, NumbersOfOtherSubsystemsArePending) {
    std::vector<std::uint32_t> noticed;
    // The notice records the number of each read it is raised for.
    vars.system().setUnavailableNotice([&](std::uint32_t n, std::string_view) { noticed.push_back(n); });
    // 547 is pending and 548 is not.
    for (std::uint32_t n : {3u, 15u, 103u, 122u, 125u, 128u, 131u, 133u, 547u})
        EXPECT_TRUE(vars.system().isPending(n)) << n;
    for (std::uint32_t n : {0u, 2u, 8u, 50u, 127u, 548u}) EXPECT_FALSE(vars.system().isPending(n)) << n;
    std::string out;
    vars.system().readText(105, 0, out);
    EXPECT_EQ(vars.system().readInteger(300, 0), 0);
    // Reading 105 and then 300 records them in that order.
    EXPECT_EQ(noticed, (std::vector<std::uint32_t>{105, 300}));
}

// The table of system variables says who answers each number and which take assignments; the machine's own
// readers and writers and the pending reservations must agree with it.
TEST_F(BuiltinSystemVariablesTest, AnswersAndWritersFollowTheSystemVariableTable) {
    const SystemVariables& system = vars.system();
    // Asks only for a writer with AssignOperator::Set, and Undefined never has one.
    auto hasWriter = [&](std::uint32_t n, ValueKind kind) {
        switch (kind) {
            case ValueKind::Integer:
                return system.integerWriter(n, AssignOperator::Set) != nullptr;
            case ValueKind::Double:
                return system.doubleWriter(n, AssignOperator::Set) != nullptr;
            case ValueKind::Text:
                return system.textWriter(n, AssignOperator::Set) != nullptr;
            case ValueKind::Undefined:
                break;
        }
        return false;
    };
    // Checks every number below the first user variable. Numbers missing from the table must be
    // neither pending nor writable.
    for (std::uint32_t n = 0; n < kFirstUserVariable; ++n) {
        SCOPED_TRACE(n);
        const SystemVariableRange* range = findSystemVariable(n);
        if (!range) {
            EXPECT_FALSE(system.isPending(n));
            for (ValueKind kind : {ValueKind::Integer, ValueKind::Double, ValueKind::Text})
                EXPECT_FALSE(hasWriter(n, kind));
            continue;
        }
        // A number is pending exactly when a subsystem owns it, meaning neither the machine nor
        // the variables. Only machine-owned numbers are checked for a writer, which must exist
        // exactly when the range is writable.
        const bool machine = range->owner == kAnsweredByMachine;
        const bool subsystem = !machine && range->owner != kAnsweredByVariables;
        EXPECT_EQ(system.isPending(n), subsystem);
        if (machine) {
            EXPECT_EQ(hasWriter(n, range->kind), range->writable);
        }
    }
}

}  // namespace
}  // namespace qalen
