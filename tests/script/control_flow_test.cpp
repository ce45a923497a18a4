/*
 * Runs small hand-built programs through AssembledScriptRig, or its fixture alias ControlFlow, and
 * checks loops, blocks, calls, returns and jumps by the variables the programs write and the error
 * codes the recording sink collects. Each program starts at SYSTEM_START and runs for one frame,
 * most of them ending in a long wait so the frame yields there. Tests that read the system
 * thread's depth counters expect them back at zero once the frame is over. Table-driven tests
 * build a fresh rig per case.
 */
#include <gtest/gtest.h>

#include <memory>

#include "script/assembled_script_fixture.hpp"

namespace qalen::test {
namespace {

using ControlFlow = AssembledScriptFixture;

// A counted loop whose body adds 1 to 1000; with an exit once 1000 reaches 5.
ProgramBuilder countedLoop(const std::string& count) {
    ProgramBuilder p;
    // The loop start takes the count as argument 0 and the label end, which follows the loop's
    // close.
    p.label("SYSTEM_START").op(55, {{0, count}}, 0, {{1, "end"}});
    p.assign(1000, "H1000 B1 +");
    // The block guards the command between it and bend, which runs only once 1000 has reached 5
    // and leaves the loop. That is why both B-1 and B9 stop at five runs.
    p.op(44, {{0, "H1000 B5 ="}, {1, "", 1, 0, 0u}}, 0, {{2, "bend"}});
    p.op(56);
    p.label("bend").op(48);
    p.label("end").op(58);
    p.assign(1001, "H48").wait(1000);
    return p;
}

TEST(Loops, CountsRunTheBodyAsTheLoopEndDecides) {
    struct Case {
        const char* count;
        std::int64_t runs;
    };
    // Traced from the table: B0 runs the body no times and B3 runs it three times. B-1 runs until
    // the exit at 5, B-5 runs it once, and B9 is cut to 5 by the exit.
    for (const Case c : {Case{"B0", 0}, Case{"B3", 3}, Case{"B-1", 5}, Case{"B-5", 1}, Case{"B9", 5}}) {
        SCOPED_TRACE(c.count);
        // A new rig per case keeps the previous case's variables and depth counters out of this
        // one.
        auto rig = std::make_unique<AssembledScriptRig>();
        ASSERT_TRUE(rig->loadPrograms({countedLoop(c.count)}));
        rig->frame();
        EXPECT_TRUE(rig->errors.errors.empty());
        EXPECT_EQ(rig->integer(1000), c.runs);
        EXPECT_EQ(rig->machine.systemThread().loopDepth, 0);
        EXPECT_EQ(rig->machine.systemThread().ifDepth, 0);
        EXPECT_EQ(rig->integer(1001), 0);  // no loop open any more
    }
}

TEST(Blocks, ConditionsPickTheBranch) {
    // if 1000 = 1 {1001 = 1} elseif 1000 = 2 {1001 = 2} else {1001 = 3}
    for (std::int64_t value : {0, 1, 2}) {
        auto rig = std::make_unique<AssembledScriptRig>();
        ProgramBuilder p;
        // Value 0 fails both conditions and takes the else branch, which stores 3. Values 1 and 2
        // each take their own branch and store themselves.
        p.label("SYSTEM_START").op(44, {{0, "H1000 B1 ="}}, 0, {{1, "b2"}, {2, "end"}});
        p.assign(1001, "B1").op(45);
        p.label("b2").op(11, {{0, "H1000 B2 ="}}, 0, {{1, "b3"}});
        p.assign(1001, "B2").op(45);
        p.label("b3").op(11);
        p.assign(1001, "B3");
        // 1002 is set after the chain closes, so every branch must rejoin at end.
        p.label("end").op(48).assign(1002, "B1").wait(1000);
        ASSERT_TRUE(rig->loadPrograms({p}));
        // Stored before the frame so the first condition already sees it.
        rig->machine.variables.storeInteger(1000, 0, value);
        rig->frame();
        EXPECT_TRUE(rig->errors.errors.empty());
        EXPECT_EQ(rig->integer(1001), value == 0 ? 3 : value);
        EXPECT_EQ(rig->integer(1002), 1);
        EXPECT_EQ(rig->machine.systemThread().ifDepth, 0);
    }
}

TEST_F(ControlFlow, BlockRepeatRunsTheBlockStartAgain) {
    ProgramBuilder p;
    // Each pass adds 1 and goes back to the block start, which tests the condition again: 0 to 1
    // to 2 to 3. Then 3 < 3 fails and control leaves to end, so 1000 stops at 3.
    p.label("SYSTEM_START").op(44, {{0, "H1000 B3 <"}, {1, "", 1, 0, 0u}}, 0, {{2, "end"}});
    p.assign(1000, "H1000 B1 +").op(47);
    p.label("end").op(48).wait(1000);
    ASSERT_TRUE(loadPrograms({p}));
    frame();
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(integer(1000), 3);
    EXPECT_EQ(machine.systemThread().ifDepth, 0);
}

TEST(Blocks, ClosingMoreThanIsOpenIsAnError) {
    struct Case {
        std::uint8_t command;
        const char* count;
        int error;
    };
    // One block is open when the command runs.
    for (const Case c :
         {Case{46, "B2", 0}, Case{46, "B3", 101300}, Case{46, "B7", 101300}, Case{47, "L99999999999", 101300},
          Case{56, "B1", 101300}, Case{57, "B2", 101300}, Case{46, "B0", 0}, Case{46, "B-4", 0}}) {
        SCOPED_TRACE(std::to_string(c.command) + " " + c.count);
        auto rig = std::make_unique<AssembledScriptRig>();
        ProgramBuilder p;
        p.label("SYSTEM_START").op(44, {{0, "B1"}, {1, "", 1, 0, 0u}}, 0, {{2, "end"}});
        p.op(44, {{0, "B1"}, {1, "", 1, 0, 0u}}, 0, {{2, "end"}});
        p.op(c.command, {{0, c.count}}).assign(1000, "B1");
        p.label("end").op(48).wait(1000);
        ASSERT_TRUE(rig->loadPrograms({p}));
        rig->frame();
        // An error of 0 in the table means no error is expected at all.
        EXPECT_EQ(rig->errors.codes(), c.error ? std::vector<int>{c.error} : std::vector<int>{});
    }
    // With nothing open, each of these commands fails on its own and the assignment after it never
    // runs. Command 58 reports 108120 rather than 101300.
    for (std::uint8_t command : {11, 45, 48, 58}) {
        auto rig = std::make_unique<AssembledScriptRig>();
        ProgramBuilder p;
        p.label("SYSTEM_START").op(command).assign(1000, "B1");
        ASSERT_TRUE(rig->loadPrograms({p}));
        rig->frame();
        EXPECT_EQ(rig->errors.codes(), std::vector<int>{command == 58 ? 108120 : 101300});
        EXPECT_EQ(rig->integer(1000), 0);
    }
}

TEST(Nesting, The64thBlockLoopOrCallIsAnError) {
    struct Case {
        std::uint8_t command;
        const char* name;
    };
    for (const Case c : {Case{44, "blockstart"}, Case{55, "loopstart"}, Case{43, "call"}}) {
        SCOPED_TRACE(c.name);
        auto rig = std::make_unique<AssembledScriptRig>();
        ProgramBuilder p;
        // 1000 gains one before the first nesting command and one after each that succeeds. So 63
        // successes plus the first give 64.
        p.label("SYSTEM_START").label("again").assign(1000, "H1000 B1 +");
        if (c.command == 43) {
            // The call goes back to again, so each level adds 1 and calls once more, one level
            // deeper each time.
            p.op(43, {{0, text("again")}});
        } else {
            for (int i = 0; i < 64; ++i) {
                // Every block or loop start has a true condition and nothing closes it, so each
                // one nests inside the last.
                if (c.command == 44)
                    p.op(44, {{0, "B1"}, {1, "", 1, 0, 0u}, {2, "", 1, 0, 0u}});
                else
                    p.op(55, {{0, "B1"}, {1, "", 1, 0, 0u}});
                p.assign(1000, "H1000 B1 +");
            }
        }
        ASSERT_TRUE(rig->loadPrograms({p}));
        rig->frame();
        // The error names the command twice and gives the refused depth, 64; the host is quitting
        // afterwards.
        ASSERT_EQ(rig->errors.codes(), std::vector<int>{101600});
        EXPECT_EQ(rig->errors.errors[0].args,
                  (std::vector<ErrorArg>{std::string(c.name), std::string(c.name), std::int64_t{64}}));
        EXPECT_EQ(rig->integer(1000), 64);  // 63 nested ones worked
        EXPECT_TRUE(rig->host.quitting());
    }
}

TEST_F(ControlFlow, CallPassesParametersAndReturnGivesValuesBack) {
    // call sub(7, 8, 9, 2.5, "x") ; sub returns (11, 12, "y")
    const std::uint16_t callSignature = (3 << 3) | (1 << 14) | (1 << 9);
    // Built like the call's signature, here for the two integers and the one text the return hands
    // back.
    const std::uint16_t returnSignature = (2 << 3) | (1 << 9);
    ProgramBuilder p;
    p.label("SYSTEM_START")
        .op(43, {{0, text("sub")}, {1, "B7"}, {2, "B8"}, {3, "B9"}, {17, "F2.5", 2}, {33, text("x")}},
            callSignature);
    // Back from the call, the returned 11, 12 and "y" are copied into 1005, 1006 and 1201. 1007 is
    // expected to read 2, matching the two integers returned.
    p.op(53, {{0, "H1005"}, {1, "V60 B1 )"}}).op(53, {{0, "H1006"}, {1, "V60 B2 )"}});
    p.op(53, {{0, "H1007"}, {1, "H64"}}).op(53, {{0, "H1201"}, {1, "V62 B1 )"}}).wait(1000);
    // Inside sub, 1000, 1001 and 1003 read the counts of the passed values (3, 1 and 1), 1002 the
    // third integer 9, 1100 the real 2.5 and 1200 the text "x".
    p.label("sub").op(53, {{0, "H1000"}, {1, "H57"}}).op(53, {{0, "H1001"}, {1, "H59"}});
    p.op(53, {{0, "H1002"}, {1, "V53 B3 )"}}).op(53, {{0, "H1100"}, {1, "V54 B1 )", 2}});
    p.op(53, {{0, "H1200"}, {1, "V55 B1 )"}}).op(53, {{0, "H1003"}, {1, "H58"}});
    p.op(79, {{0, "B11"}, {1, "B12"}, {32, text("y")}}, returnSignature);
    ASSERT_TRUE(loadPrograms({p}));
    frame();
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(integer(1000), 3);
    EXPECT_EQ(integer(1001), 1);
    EXPECT_EQ(integer(1003), 1);
    EXPECT_EQ(integer(1002), 9);
    EXPECT_DOUBLE_EQ(real(1100), 2.5);
    EXPECT_EQ(textOf(1200), "x");
    EXPECT_EQ(integer(1005), 11);
    EXPECT_EQ(integer(1006), 12);
    EXPECT_EQ(integer(1007), 2);
    EXPECT_EQ(textOf(1201), "y");
    // Zero again once the return has closed the call.
    EXPECT_EQ(machine.systemThread().callDepth, 0);
}

TEST_F(ControlFlow, SignatureCountsAboveSixteenTakeSixteen) {
    ProgramBuilder p;
    // The count fields are set far above sixteen and no values are passed, yet no error follows.
    // Sub sums three counts to 48, which is sixteen each.
    p.label("SYSTEM_START").op(43, {{0, text("sub")}}, std::uint16_t(31 << 3 | 31 << 9 | 3 << 14 | 7));
    p.wait(1000);
    p.label("sub").op(53, {{0, "H1000"}, {1, "H57 H58 + H59 +"}}).wait(1000);
    ASSERT_TRUE(loadPrograms({p}));
    frame();
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(integer(1000), 48);
}

TEST_F(ControlFlow, ReturnWithoutCallInTheSystemThreadIsAnError) {
    ProgramBuilder p;
    p.label("SYSTEM_START").op(79).assign(1000, "B1");
    ASSERT_TRUE(loadPrograms({p}));
    frame();
    // This is the same code that closing a block nobody opened reports.
    EXPECT_EQ(errors.codes(), std::vector<int>{101300});
    EXPECT_EQ(integer(1000), 0);
}

TEST_F(ControlFlow, JumpsByComputedNameAndUnknownLabels) {
    ProgramBuilder p;
    // The jump target is read from text variable 1200 at run time, so 1000 is skipped. The second
    // jump names an unknown label: it reports 108180 with that name and ends the run before 1002
    // is set.
    p.label("SYSTEM_START").op(42, {{0, "H1200"}}).assign(1000, "B1");
    p.label("there").assign(1001, "B1").op(42, {{0, "H1201"}}).assign(1002, "B1");
    ASSERT_TRUE(loadPrograms({p}));
    // Stored after loading and before the frame, when the jumps read them.
    machine.variables.storeText(1200, 0, "there");
    machine.variables.storeText(1201, 0, "nowhere");
    frame();
    EXPECT_EQ(integer(1000), 0);
    EXPECT_EQ(integer(1001), 1);
    EXPECT_EQ(integer(1002), 0);
    ASSERT_EQ(errors.codes(), std::vector<int>{108180});
    EXPECT_EQ(errors.errors[0].args, std::vector<ErrorArg>{std::string("nowhere")});
}

TEST_F(ControlFlow, LabelTestStoresWhetherTheLabelExists) {
    ProgramBuilder p;
    // The label test stores 1 when the named label exists and 0 when it does not. 1001 is preset
    // to 5 so that reading 0 proves it was overwritten.
    p.label("SYSTEM_START").op(52, {{0, text("SYSTEM_START")}, {1, "H1000"}});
    p.op(52, {{0, text("nope")}, {1, "H1001"}}).wait(1000);
    ASSERT_TRUE(loadPrograms({p}));
    machine.variables.storeInteger(1001, 0, 5);
    frame();
    EXPECT_EQ(integer(1000), 1);
    EXPECT_EQ(integer(1001), 0);
}

}  // namespace
}  // namespace qalen::test
