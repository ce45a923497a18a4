/*
 * Checks how the script machine dispatches instructions. It covers the system thread starting at
 * SYSTEM_START and running until a handler yields, the built-in command table's slot kinds, and
 * argument range checks with their error texts. It also covers how handler results, exceptions,
 * forged ids, pauses and development mode end or hold a run. Each test builds a program with
 * ProgramBuilder, loads it into an AssembledScriptRig or the Dispatch fixture, runs frames and
 * reads variables, host state and recorded errors. Some tests put their own handlers into
 * machine.commands.slots before loading, so those are what the instructions dispatch to.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "base/error_codes.hpp"
#include "script/assembled_script_fixture.hpp"
#include "script/command_table.hpp"

namespace qalen::test {
namespace {

using Dispatch = AssembledScriptFixture;

TEST_F(Dispatch, SystemThreadStartsAtSystemStartAndRunsUntilAHandlerYields) {
    ProgramBuilder p;
    // The assignment before SYSTEM_START never runs, because the thread begins at the label. The
    // one-frame wait yields before 1003 is set, and the second frame resumes right after it.
    p.assign(1000, "B1")
        .label("SYSTEM_START")
        .assign(1001, "B7")
        .assign(1002, "B8")
        .wait(1)
        .assign(1003, "B9");
    ASSERT_TRUE(loadPrograms({p}));
    frame();
    EXPECT_EQ(integer(1000), 0);
    EXPECT_EQ(integer(1001), 7);
    EXPECT_EQ(integer(1002), 8);
    EXPECT_EQ(integer(1003), 0);
    frame();
    EXPECT_EQ(integer(1003), 9);
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(Dispatch, MissingStartLabelFailsTheLoad) {
    ProgramBuilder p;
    // Only START exists, so the load fails with 108180, the same code a jump to an unknown label
    // reports.
    p.label("START").assign(1000, "B1");
    EXPECT_FALSE(loadPrograms({p}));
    EXPECT_EQ(errors.codes(), std::vector<int>{108180});
}

// Every id of the table, run as an instruction without arguments followed by an assignment.
TEST(CommandTable, EveryIdBehavesAsItsSlotKind) {
    // Machine slots are skipped. Every other id runs twice, and 1001 reaches 1 only if the run
    // went on past the first one.
    for (std::uint32_t id = 0; id < CommandTable::kSlots; ++id) {
        const CommandSlotKind kind = builtInSlotKind(id);
        if (kind == CommandSlotKind::Machine) continue;
        SCOPED_TRACE(id);
        auto rig = std::make_unique<AssembledScriptRig>();
        ProgramBuilder p;
        p.label("SYSTEM_START").op(static_cast<std::uint8_t>(id)).assign(1000, "B1");
        p.op(static_cast<std::uint8_t>(id)).assign(1001, "B1").wait(1000);
        ASSERT_TRUE(rig->loadPrograms({p}));
        rig->frame();
        // Unknown ids stop the run before 1000 is set. Every other kind lets both assignments run,
        // and NotAvailable shows just one host message even though its id ran twice.
        if (kind == CommandSlotKind::Unknown) {
            ASSERT_EQ(rig->errors.codes(), std::vector<int>{error_code::kUnknownCommand});
            EXPECT_TRUE(rig->errors.errors[0].stop);
            EXPECT_EQ(rig->integer(1000), 0);
            continue;
        }
        EXPECT_TRUE(rig->errors.errors.empty());
        EXPECT_EQ(rig->integer(1001), 1);
        EXPECT_EQ(rig->host.messages.size(), kind == CommandSlotKind::NotAvailable ? 1u : 0u);
    }
}

TEST(CommandTable, TheUnassignedIdsAreExactlyTheListedOnes) {
    std::vector<std::uint32_t> unknown, nothing, prepareOnly;
    // Only ids below 130 are scanned; ids 121 to 129 are all unknown and are appended by the loop
    // below.
    for (std::uint32_t id = 0; id < 130; ++id) {
        if (builtInSlotKind(id) == CommandSlotKind::Unknown) unknown.push_back(id);
        if (builtInSlotKind(id) == CommandSlotKind::DoNothing) nothing.push_back(id);
        if (builtInSlotKind(id) == CommandSlotKind::PrepareOnly) prepareOnly.push_back(id);
    }
    std::vector<std::uint32_t> expected = {16, 17, 18, 19, 29, 30, 31,  32,  33,  34,  35,  36,  37,
                                           38, 39, 40, 41, 59, 85, 113, 114, 115, 117, 118, 119, 120};
    for (std::uint32_t id = 121; id < 130; ++id) expected.push_back(id);
    EXPECT_EQ(unknown, expected);
    EXPECT_EQ(nothing, (std::vector<std::uint32_t>{0, 9, 51, 77, 80, 82, 83, 84}));
    EXPECT_EQ(prepareOnly, (std::vector<std::uint32_t>{15, 66, 67, 68, 76, 88, 99, 101}));
}

struct CheckCase {
    // Used as the argument id given to command 66; the error names that argument a followed by the
    // id.
    int kind;
    const char* value;  // expression
    int error;          // 0: accepted
    // Error arguments expected after the first three.
    std::vector<ErrorArg> extra;
};

TEST(ArgumentChecks, EachCheckKindAcceptsItsRangeAndReportsItsError) {
    // Traced from the table: kind 17 accepts 1024 but rejects 100 and 1025, both with range
    // 128..1024. Kind 24 accepts -1 and up to 16777215. Kind 28 accepts 3 but reports 4 and -1
    // with different codes.
    const CheckCase cases[] = {
        {0, "L-9000000000", 0, {}},
        {1, "B0", 0, {}},
        {1, "B-1", 101010, {std::int64_t{0}}},
        {2, "B0", 101010, {std::int64_t{1}}},
        {3, "B2", 101000, {std::int64_t{0}, std::int64_t{1}}},
        {3, "L4294967297", 0, {}},  // only the low 32 bits are compared
        {6, "B0", 101000, {std::int64_t{1}, std::int64_t{3}}},
        {17, "B100", 101000, {std::int64_t{128}, std::int64_t{1024}}},
        {17, "W1024", 0, {}},
        {17, "W1025", 101000, {std::int64_t{128}, std::int64_t{1024}}},
        {22, "B15", 101000, {std::int64_t{16}, std::int64_t{8192}}},
        {23, "W8192", 0, {}},
        {24, "B-1", 0, {}},
        {24, "I16777215", 0, {}},
        {24, "I16777216", 101020, {}},
        {25, "I16777215", 0, {}},
        {25, "B-1", 101030, {}},
        {26, "W639", 0, {}},
        {26, "W640", 101000, {std::int64_t{0}, std::int64_t{639}}},
        {27, "W480", 101000, {std::int64_t{0}, std::int64_t{479}}},
        {28, "B3", 0, {}},
        {28, "B-1", 101220, {}},
        {28, "B4", 101210, {std::int64_t{3}}},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.value);
        auto rig = std::make_unique<AssembledScriptRig>();
        ProgramBuilder p;
        // Command 66 runs with a single argument whose id is the case's kind.
        p.label("SYSTEM_START").op(66, {{static_cast<std::uint8_t>(c.kind), c.value}}).assign(1000, "B1");
        ASSERT_TRUE(rig->loadPrograms({p}));
        rig->frame();
        if (c.error == 0) {
            EXPECT_TRUE(rig->errors.errors.empty());
            EXPECT_EQ(rig->integer(1000), 1);
            continue;
        }
        ASSERT_EQ(rig->errors.codes(), std::vector<int>{c.error});
        const RecordedError& e = rig->errors.errors[0];
        // The error arguments are "checks", the argument's name, a third one the test does not
        // compare, and then the case's extra values.
        EXPECT_TRUE(e.stop);
        ASSERT_GE(e.args.size(), 3u);
        EXPECT_EQ(e.args[0], ErrorArg(std::string("checks")));
        EXPECT_EQ(e.args[1], ErrorArg(std::string("a") + std::to_string(c.kind)));
        EXPECT_EQ(std::vector<ErrorArg>(e.args.begin() + 3, e.args.end()), c.extra);
        EXPECT_EQ(rig->integer(1000), 0);  // the handler returned -1 and the engine stops
    }
}

// The argument and command errors as the engine composes them from an assembled set's texts: the command and
// argument names come from the set's catalogue.
TEST(ArgumentChecks, ErrorsWithTheirTexts) {
    // Each line names argument N of command 66 aN and gives it check N; the expected texts below
    // use these names.
    constexpr const char* kCatalogue = R"(argument 66 2 a2 check=2
argument 66 3 a17 check=17
argument 66 4 a24 check=24
argument 66 5 a25 check=25
argument 66 6 a28 check=28
argument 66 7 a27 check=27
)";
    // Each case gives the code and the full text expected; the last two show that an undefined
    // argument and an unknown command are worded as internal errors.
    runAssembledCases(
        AssembledScript{kCatalogue, "\n    wait frames=1000\n"},
        {
            {"check66 a2=0", "    check66 a2=0", {}, {{101010, "check66: a2 = 0 must be at least 1.", 1}}},
            {"check66 a17=100",
             "    check66 a17=100",
             {},
             {{101000, "check66: a17 = 100 is outside the range 128..1024.", 1}}},
            {"check66 a17=1025",
             "    check66 a17=1025",
             {},
             {{101000, "check66: a17 = 1025 is outside the range 128..1024.", 1}}},
            {"check66 a24=16777216",
             "    check66 a24=16777216",
             {},
             {{101020, "check66: a24 = 16777216 must be -1 or 0..0xFFFFFF.", 1}}},
            {"check66 a25=-1",
             "    check66 a25=-1",
             {},
             {{101030, "check66: a25 = -1 must be 0..0xFFFFFF.", 1}}},
            {"check66 a28=4",
             "    check66 a28=4",
             {},
             {{101210, "check66: a28 = 4 must not be above 3.", 1}}},
            {"check66 a28=-1",
             "    check66 a28=-1",
             {},
             {{101220, "check66: a28 = -1 must not be negative.", 1}}},
            {"check66 a27=480",
             "    check66 a27=480",
             {},
             {{101000, "check66: a27 = 480 is outside the range 0..479.", 1}}},
            {"check66 #9 = 1",
             "    check66 #9 = 1",
             {},
             {{error_code::kUndefinedArgument,
               "[internal error] check66: the argument #9 is not defined for this command.", 1}}},
            {"cmd 117",
             "    cmd 117",
             {},
             {{error_code::kUnknownCommand, "[internal error] Unknown command.", 1}}},
        });
}

// A handler that records where arguments 0 and 1 were found.
int probeArguments(ScriptMachine& m) {
    // Positions and count can be read only after preparation succeeds; returning -1 ends the run.
    if (prepareArguments(m) != 0) return -1;
    m.variables.storeInteger(1010, 0, m.args.position(0));
    m.variables.storeInteger(1011, 0, m.args.position(1));
    m.variables.storeInteger(1012, 0, m.args.count());
    return 0;
}
int returns256(ScriptMachine&) {
    return 256;
}
int returns513(ScriptMachine&) {
    return 513;
}

TEST_F(Dispatch, AnOmittedArgumentIsNotMappedAfterAnEarlierInstructionGaveIt) {
    machine.commands.slots[15] = probeArguments;
    // Declares both argument ids for command 15, so preparing the arguments accepts them.
    commands[15].arguments = {{"value", 0, 0}, {"flag", 0, 3}};
    ProgramBuilder p;
    // The second instruction gives only argument 1, so argument 0's position must not carry over
    // from the first: the test expects position 0 to read 0 and count to read 1.
    p.label("SYSTEM_START").op(15, {{0, "B5"}, {1, "B1"}}).op(15, {{1, "B0"}}).wait(1000);
    ASSERT_TRUE(loadPrograms({p}));
    frame();
    EXPECT_EQ(integer(1010), 0);
    EXPECT_EQ(integer(1011), 1);
    EXPECT_EQ(integer(1012), 1);
}

int runsOutOfMemory(ScriptMachine& m) {
    m.variables.storeInteger(1010, 0, 1);
    throw std::bad_alloc();
}

TEST_F(Dispatch, AHandlerThatRunsOutOfMemoryIsAnErrorThatStopsTheEngine) {
    machine.commands.slots[15] = runsOutOfMemory;
    ProgramBuilder p;
    p.label("SYSTEM_START").assign(1000, "B1").op(15).assign(1001, "B1");
    ASSERT_TRUE(loadPrograms({p}));
    frame();
    ASSERT_EQ(errors.codes(), std::vector<int>{100010});
    EXPECT_TRUE(errors.errors[0].stop);
    EXPECT_TRUE(host.quitting());
    EXPECT_EQ(integer(1000), 1);
    EXPECT_EQ(integer(1010), 1);  // what the handler did before stays
    EXPECT_EQ(integer(1001), 0);  // the thread's run ended
    // A bad_alloc escaping the handler also leaves 0xFF as the thread's last result.
    EXPECT_EQ(machine.systemThread().lastResult, 0xFF);
}

TEST_F(Dispatch, OnlyTheLowByteOfAResultEndsTheRun) {
    machine.commands.slots[15] = returns256;
    machine.commands.slots[67] = returns513;
    ProgramBuilder p;
    // 256 has low byte 0, so the run goes on and 1000 is set. 513 is 0x201 with low byte 1, which
    // ends this frame's run, so 1001 is set only in the next frame.
    p.label("SYSTEM_START").op(15).assign(1000, "B1").op(67).assign(1001, "B1");
    ASSERT_TRUE(loadPrograms({p}));
    frame();
    EXPECT_EQ(integer(1000), 1);
    EXPECT_EQ(integer(1001), 0);
    frame();
    EXPECT_EQ(integer(1001), 1);
}

TEST_F(Dispatch, ForgedCommandAndArgumentIdsAreNumberedErrors) {
    struct Case {
        std::uint8_t command;
        std::uint8_t argument;
        int error;
    };
    // Id 200 and the unassigned 121 are both kUnknownCommand. Command 88 has no argument 7 or 255,
    // which gives kUndefinedArgument. In every case the run stops before 1000 is set.
    for (const Case c :
         {Case{200, 0, error_code::kUnknownCommand}, Case{121, 0, error_code::kUnknownCommand},
          Case{88, 7, error_code::kUndefinedArgument}, Case{88, 255, error_code::kUndefinedArgument}}) {
        auto rig = std::make_unique<AssembledScriptRig>();
        ProgramBuilder p;
        p.label("SYSTEM_START").op(c.command, {{c.argument, "B1"}}).assign(1000, "B1");
        ASSERT_TRUE(rig->loadPrograms({p}));
        rig->frame();
        EXPECT_EQ(rig->errors.codes(), std::vector<int>{c.error});
        EXPECT_EQ(rig->integer(1000), 0);
    }
}

TEST_F(Dispatch, AnArgumentWhoseEvaluationFailsStopsTheCommand) {
    ProgramBuilder p;
    // Evaluating the argument fails with 107010, so command 28 has no effect: the host's fps stays
    // 60 and the run ends before 1000 is set.
    p.label("SYSTEM_START").op(28, {{0, "V1300 B9 , B0 )"}}).assign(1000, "B1");
    ASSERT_TRUE(loadPrograms({p}));
    frame();
    EXPECT_EQ(errors.codes(), std::vector<int>{107010});
    EXPECT_EQ(host.fps, 60);
    EXPECT_EQ(integer(1000), 0);
}

TEST_F(Dispatch, ThreadsRunNothingPastTheEndOfTheirScript) {
    ProgramBuilder p;
    p.label("SYSTEM_START").assign(1000, "H1000 B1 +", 0);
    ASSERT_TRUE(loadPrograms({p}));
    // Three frames leave a single increment, so the script's one instruction ran only once and the
    // thread did nothing at its end.
    frames(3);
    EXPECT_EQ(integer(1000), 1);
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(Dispatch, WhilePausedEachInstructionWaitsAndAStopThereYields) {
    ProgramBuilder p;
    p.label("SYSTEM_START").assign(1000, "B1").assign(1001, "B1").wait(1000);
    ASSERT_TRUE(loadPrograms({p}));
    host.paused = true;
    // While paused, the host counts one pause wait in this frame, and both assignments still run.
    frame();
    EXPECT_EQ(host.pauseWaits, 1);  // the wait loop ended the pause
    EXPECT_EQ(integer(1000), 1);
    EXPECT_EQ(integer(1001), 1);

    // A fresh rig whose host stops while paused.
    auto rig = std::make_unique<AssembledScriptRig>();
    ASSERT_TRUE(rig->loadPrograms({p}));
    rig->host.paused = true;
    rig->host.stopWhilePaused = true;
    rig->frame();
    EXPECT_EQ(rig->integer(1000), 0);  // the instruction was passed over: the engine is stopping
}

TEST_F(Dispatch, DevelopmentModeAsksToEndAfterTheCursorVisitedAllFourCorners) {
    ProgramBuilder p;
    p.label("SYSTEM_START").label("top").assign(1000, "H1000 B1 +").op(42, {{0, text("top")}});
    ASSERT_TRUE(loadPrograms({p}));
    host.development = true;
    // The cursor is read once per sample, taking these four points in turn; with development mode
    // on and a yes answer, the engine asks once and quits.
    host.cursorPath = {{0, 0}, {8, 1071}, {1911, 3}, {1915, 1075}};
    host.answerYes = true;
    frame();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_TRUE(host.quit);
    // Each pass is one assignment and one jump, so 2048 passes are 4096 instructions: four
    // samples, one for each cursor point.
    EXPECT_EQ(integer(1000), 2048);  // sampled every 1024th instruction
}

}  // namespace
}  // namespace qalen::test
