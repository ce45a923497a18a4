#include <gtest/gtest.h>

#include <memory>

#include "script/assembled_script_fixture.hpp"
#include "script/thread_state_text.hpp"

namespace qalen::test {
namespace {

using Threads = AssembledScriptFixture;

// Starts thread `name` at `label` with an order key (run-now when asked).
Arg pathArg(const std::string& name) {
    return {0, text(name), 3};
}

TEST(Waits, AFrameWaitResumesInTheNthFollowingPass) {
    for (std::int64_t n : {1, 3}) {
        auto rig = std::make_unique<AssembledScriptRig>();
        ProgramBuilder p;
        p.label("SYSTEM_START").assign(1000, "H1000 B1 +").wait(n).op(42, {{0, text("SYSTEM_START")}});
        ASSERT_TRUE(rig->loadPrograms({p}));
        std::vector<std::int64_t> seen;
        for (int f = 0; f < 8; ++f) {
            rig->frame();
            seen.push_back(rig->integer(1000));
        }
        const std::vector<std::int64_t> everyFrame = {1, 2, 3, 4, 5, 6, 7, 8};
        const std::vector<std::int64_t> everyThird = {1, 1, 1, 2, 2, 2, 3, 3};
        EXPECT_EQ(seen, n == 1 ? everyFrame : everyThird);
    }
}

TEST_F(Threads, WaitsOfNothingGoOnAndTimeWaitsResumeAtTheirTime) {
    ProgramBuilder p;
    p.label("SYSTEM_START").op(104, {{0, "B0"}, {1, "B0"}}).assign(1000, "B1");
    p.op(104, {{1, "B50"}}).assign(1001, "B1").wait(1000);
    ASSERT_TRUE(loadPrograms({p}));
    frame();
    EXPECT_EQ(integer(1000), 1);
    EXPECT_EQ(integer(1001), 0);
    host.now += 49;
    frame();
    EXPECT_EQ(integer(1001), 0);
    host.now += 1;
    frame();
    EXPECT_EQ(integer(1001), 1);
}

// SYSTEM starts threads a (order 5) and b (order 3); each appends its letter to text 1200 every frame.
ProgramBuilder twoThreads(bool runNow) {
    ProgramBuilder p;
    std::vector<Arg> a = {pathArg("a"), {3, "B5"}, {34, text("A")}};
    std::vector<Arg> b = {pathArg("b"), {3, "B3"}, {34, text("B")}};
    if (runNow) b.push_back({37, "B1"});
    p.label("SYSTEM_START").op(95, a).op(95, b).label("idle").wait(1).op(42, {{0, text("idle")}});
    p.label("A").assign(1200, text("a"), 1).wait(1).op(42, {{0, text("A")}});
    p.label("B").assign(1200, text("b"), 1).wait(1).op(42, {{0, text("B")}});
    return p;
}

TEST_F(Threads, ThreadsRunHighestOrderFirstAndNewOnesFromTheNextPass) {
    ASSERT_TRUE(loadPrograms({twoThreads(false)}));
    frame();
    EXPECT_EQ(textOf(1200), "");
    frames(2);
    EXPECT_EQ(textOf(1200), "abab");
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(Threads, RunNowRunsNewThreadsInTheSameFrame) {
    ASSERT_TRUE(loadPrograms({twoThreads(true)}));
    frame();
    // "b" asked for the rerun with its key 3: the rerun pass skips "a" (key 5) and runs "b" (which, started
    // with run-now, keeps order 1).
    EXPECT_EQ(textOf(1200), "b");
    EXPECT_EQ(host.passes, 2u);
    frame();
    EXPECT_EQ(textOf(1200), "bab");
}

TEST_F(Threads, RunNowWithAnOrderKeySkipsHigherKeysInTheRerunPass) {
    ProgramBuilder p;
    p.label("SYSTEM_START").op(95, {pathArg("hi"), {3, "B9"}, {34, text("HI")}});
    p.wait(1).op(95, {pathArg("lo"), {3, "B4"}, {34, text("LO")}, {37, "B1"}}).wait(1000);
    p.label("HI").assign(1000, "H1000 B1 +").wait(1).op(42, {{0, text("HI")}});
    p.label("LO").assign(1001, "H1001 B1 +").wait(1000);
    ASSERT_TRUE(loadPrograms({p}));
    frames(2);
    // "lo" was created with order 1 (the key is not applied with run-now) and ran in the rerun pass, which
    // skipped "hi" (key 9 above 4).
    EXPECT_EQ(integer(1001), 1);
    EXPECT_EQ(integer(1000), 1);
    EXPECT_EQ(thread("lo")->order(), 1);
}

TEST_F(Threads, EndingAnEarlierSiblingMakesTheCurrentThreadRunTwice) {
    ProgramBuilder p;
    p.label("SYSTEM_START").op(95, {pathArg("x"), {3, "B1"}, {34, text("X")}});
    p.op(95, {pathArg("y"), {3, "B2"}, {34, text("Y")}}).wait(1000);
    p.label("X").wait(1000);
    p.label("Y").assign(1000, "H1000 B1 +").op(44, {{0, "H1000 B1 ="}}, 0, {{2, "end"}});
    p.op(96, {pathArg("x")}).label("end").op(48).wait(1).op(42, {{0, text("Y")}});
    ASSERT_TRUE(loadPrograms({p}));
    frames(2);
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(thread("x"), nullptr);
    EXPECT_EQ(integer(1000), 2);  // y ran again at the position x's end moved it to
}

TEST_F(Threads, AThreadThatEndsItselfStopsAtOnceAndIsFreedAfterThePass) {
    ProgramBuilder p;
    p.label("SYSTEM_START").op(95, {pathArg("t"), {34, text("T")}, {37, "B1"}});
    p.op(95, {pathArg("u"), {34, text("U")}, {37, "B1"}}).wait(1000);
    p.label("T").assign(1000, "B1").op(96).assign(1001, "B1");
    p.label("U").assign(1002, "B1").op(96, {pathArg("u")}).assign(1003, "B1");
    ASSERT_TRUE(loadPrograms({p}));
    frames(2);
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(integer(1000), 1);
    EXPECT_EQ(integer(1001), 0);
    EXPECT_EQ(integer(1002), 1);
    EXPECT_EQ(integer(1003), 0);
    EXPECT_EQ(thread("t"), nullptr);
    EXPECT_EQ(machine.threads.removedPending(), 0u);
}

TEST_F(Threads, ReturnAtTheTopLevelEndsAThread) {
    ProgramBuilder p;
    p.label("SYSTEM_START").op(95, {pathArg("t"), {34, text("T")}, {37, "B1"}}).wait(1000);
    p.label("T").op(79).assign(1000, "B1");
    ASSERT_TRUE(loadPrograms({p}));
    frame();
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(thread("t"), nullptr);
    EXPECT_EQ(integer(1000), 0);
}

// A deliberate choice: a thread started again at a label takes the label's block and loop depths and an
// empty call stack, like a new thread, so it can never return into the frames of its earlier run.
TEST_F(Threads, ARestartedThreadKeepsNoFramesOfItsEarlierRun) {
    ProgramBuilder p;
    // (The wait of three passes outlasts the rerun pass of the first frame.)
    p.label("SYSTEM_START").op(95, {pathArg("t"), {34, text("T")}, {37, "B1"}}).wait(3);
    p.op(95, {pathArg("t"), {34, text("AGAIN")}, {37, "B1"}}).wait(1000);
    // The first run stands inside a call, a block and a loop when the thread is started again.
    p.label("T").op(43, {{0, text("R")}}).assign(1001, "B1").wait(1000);
    p.label("R").op(44, {{0, "B1"}}, 0, {{2, "rend"}}).op(55, {{0, "W1000"}}, 0, {{1, "lend"}}).wait(1);
    p.label("lend").op(58).label("rend").op(48).op(79);
    p.label("AGAIN").op(97, {{1, "H1002"}, {17, "B1"}}).op(97, {{1, "H1003"}, {16, "B1"}});
    p.op(97, {{1, "H1004"}, {18, "B1"}}).assign(1005, "B1").op(79);
    ASSERT_TRUE(loadPrograms({p}));
    machine.variables.storeInteger(1002, 0, 9);
    machine.variables.storeInteger(1003, 0, 9);
    machine.variables.storeInteger(1004, 0, 9);
    frame();
    ASSERT_NE(thread("t"), nullptr);
    EXPECT_EQ(threadOf(*thread("t"))->callDepth, 1);
    EXPECT_EQ(integer(1005), 0);
    frames(3);
    for (const auto& e : errors.errors) ADD_FAILURE() << e.code;
    EXPECT_EQ(integer(1005), 1);      // the second run reached its return
    EXPECT_EQ(integer(1002), 0);      // with no open call,
    EXPECT_EQ(integer(1003), 0);      // no open block
    EXPECT_EQ(integer(1004), 0);      // and no open loop,
    EXPECT_EQ(thread("t"), nullptr);  // so the return at its top level ended the thread
    EXPECT_EQ(integer(1001), 0);      // instead of going back into the first run's call
}

TEST(ThreadErrors, BadTargetsReportTheirErrors) {
    struct Case {
        std::vector<Arg> args;
        std::uint8_t command;
        int error;
    };
    const Case cases[] = {
        {{}, 96, 101420},                   // SYSTEM ends itself
        {{pathArg("SYSTEM")}, 96, 101420},  // SYSTEM by name
        {{pathArg("nobody")}, 96, 101400},  // no such thread
        {{pathArg("nobody")}, 95, 101400},  // configure a missing thread
        {{pathArg("grp/")}, 95, 101293},    // a group
        {{pathArg("x/a b")}, 95, 100242},   // a path with a space
        {{pathArg("t"), {34, text("nowhere")}}, 95, 108180},
        {{pathArg("t"), {34, text("SYSTEM_START")}, {35, text("garbage")}}, 95, 900000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        auto rig = std::make_unique<AssembledScriptRig>();
        ProgramBuilder p;
        p.label("SYSTEM_START").op(c.command, c.args).assign(1000, "B1");
        ASSERT_TRUE(rig->loadPrograms({p}));
        rig->frame();
        EXPECT_EQ(rig->errors.codes(), std::vector<int>{c.error});
        EXPECT_EQ(rig->integer(1000), 0);
    }
}

TEST_F(Threads, DisabledThreadsAndGroupsDoNotRun) {
    ProgramBuilder p;
    p.label("SYSTEM_START").op(95, {pathArg("t"), {34, text("T")}, {1, "B0"}, {37, "B1"}}).wait(1000);
    p.label("T").assign(1000, "B1").wait(1000);
    p.label("G").assign(1001, "H1001 B1 +").wait(1).op(42, {{0, text("G")}});
    ASSERT_TRUE(loadPrograms({p}));
    // A group "g" whose own enable byte is 0, holding two threads.
    ObjectNode* group = machine.threads.create_node("g", true, 3);
    group->setPayload(std::make_unique<ScriptThread>());
    for (const char* name : {"g/one", "g/two"}) {
        ObjectNode* n = machine.threads.create_node(name, false, 1);
        auto t = std::make_unique<ScriptThread>();
        machine.bindThreadToScript(*t, 0);
        t->instructionIndex = static_cast<std::uint32_t>(p.labelIndex("G"));
        n->setPayload(std::move(t));
    }
    threadOf(*group)->enabledA = 0;
    frames(2);
    EXPECT_EQ(integer(1000), 0);
    EXPECT_EQ(integer(1001), 0);
    threadOf(*group)->enabledA = 1;
    frame();
    EXPECT_EQ(integer(1001), 2);
}

TEST_F(Threads, QueryAnswersAndClearsForAMissingThread) {
    ProgramBuilder p;
    p.label("SYSTEM_START").op(95, {pathArg("t"), {3, "B7"}, {34, text("T")}});
    p.op(97, {pathArg("t"), {1, "H1000"}, {5, "B1"}});
    p.op(97, {pathArg("t"), {1, "H1001"}, {2, "B1"}});
    p.op(97, {pathArg("zz"), {1, "H1002"}, {2, "B1"}});
    p.op(97, {{1, "H1003"}, {8, "B1"}});
    p.op(97, {pathArg("t"), {1, "H1200"}, {6, "B1"}}).wait(1000);
    p.label("T").wait(1000);
    ASSERT_TRUE(loadPrograms({p}));
    machine.variables.storeInteger(1002, 0, 55);
    frame();
    EXPECT_EQ(integer(1000), 7);
    EXPECT_EQ(integer(1001), 1);
    EXPECT_EQ(integer(1002), 0);
    EXPECT_EQ(integer(1003), 104);  // the line of the query instruction itself
    EXPECT_EQ(textOf(1200), "main.src");
}

TEST_F(Threads, ThreadStateTextRoundTripsIntoAnotherThread) {
    // Thread "src" in script 1 stands inside a call, a block and a loop when it exports its state; "dst"
    // takes it over and goes on where "src" stood.
    ProgramBuilder main;
    main.label("SYSTEM_START").op(95, {pathArg("src"), {34, text("SRC")}, {37, "B1"}}).wait(1);
    main.op(95, {pathArg("dst"), {34, text("DST")}, {35, "H1200"}, {37, "B1"}}).wait(1000);
    main.label("DST").wait(1000);
    ProgramBuilder other("other.src");
    other.label("SRC").op(43, {{0, text("R")}}).assign(1001, "H1001 B1 +").wait(1000);
    other.label("R").op(44, {{0, "B1"}}, 0, {{2, "rend"}}).op(55, {{0, "B2"}}, 0, {{1, "lend"}});
    other.op(97, {{1, "H1200"}, {19, "B1"}}).wait(1).assign(1000, "H1000 B1 +");
    other.label("lend").op(58).label("rend").op(48).op(79);
    ASSERT_TRUE(loadPrograms({main, other}));
    frame();
    for (const auto& e : errors.errors) ADD_FAILURE() << e.code;
    const ScriptThread& src = *threadOf(*thread("src"));
    const ScriptThread& dst = *threadOf(*thread("dst"));
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(dst.scriptNumber, 1);
    EXPECT_EQ(dst.instructionIndex, src.instructionIndex);
    EXPECT_EQ(dst.ifDepth, 1);
    EXPECT_EQ(dst.loopDepth, 1);
    EXPECT_EQ(dst.callDepth, 1);
    EXPECT_EQ(dst.blocks[0].end, src.blocks[0].end);
    EXPECT_EQ(dst.loops[0].limit, 2);
    frames(4);
    EXPECT_EQ(integer(1000), 4);  // each thread ran the loop body twice
    EXPECT_EQ(integer(1001), 2);  // and returned to the call site
    EXPECT_TRUE(errors.errors.empty());
}

TEST(ThreadStateText, DamagedTextsNeverDecodeOutOfBounds) {
    ThreadState s;
    s.blocks = {{3, 10, 20}};
    s.calls = {{1, 0, 7, 1}};
    s.loops = {{1, 11, 19, -4, -1}};
    s.messageTag1 = 0xDEADBEEF;
    s.instructionIndex = 12;
    s.scriptName = "other.src";
    const std::string good = encodeThreadState(s);
    const std::optional<ThreadState> back = decodeThreadState(good);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->loops[0].counter, -4);
    EXPECT_EQ(back->messageTag1, 0xDEADBEEFu);
    EXPECT_EQ(back->scriptName, "other.src");
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(decodeThreadState(good.substr(0, n))) << n;
    for (std::size_t i = 0; i < good.size(); ++i)
        for (char c : {'\0', 'q', 'p', '\xFF'}) {
            std::string bad = good;
            bad[i] = c;
            (void)decodeThreadState(bad);  // any result, never a wild read
        }
    std::string deep = good;
    deep[8] = 'e';  // 0x40 = 64 open blocks
    EXPECT_FALSE(decodeThreadState(deep));
}

TEST_F(Threads, FrameRateCommandSetsTheRateAndChecksIt) {
    ProgramBuilder p;
    p.label("SYSTEM_START").op(28, {{0, "B30"}, {1, "B0"}}).op(28, {{0, "B0"}}).assign(1000, "B1");
    ASSERT_TRUE(loadPrograms({p}));
    frame();
    EXPECT_EQ(host.fps, 30);
    EXPECT_EQ(host.frameSkip, 0);
    EXPECT_EQ(errors.codes(), std::vector<int>{101010});
    EXPECT_EQ(integer(1000), 0);
}

}  // namespace
}  // namespace qalen::test
