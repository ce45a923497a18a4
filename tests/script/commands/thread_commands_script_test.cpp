// The thread commands and the wait command in assembled scripts: order keys and the walk order, start
// parameters, the enable bytes, every thread query, thread-state texts (also damaged ones), ending threads,
// the limit of the thread tree, and waits across rerun passes.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "script/assembled_script_fixture.hpp"
#include "script/thread_state_text.hpp"

namespace qalen::test {
namespace {

// The @ numbers fix the variable numbers, so the checks can name n, d and t through N, D and T.
constexpr const char* kDeclarations = R"(var int n[16] @1000
var double d[4] @1001
var text t[4] @1002
)";
constexpr std::uint32_t N = 1000, D = 1001, T = 1002;

// Builds one script from the step table: each step changes a thread's order key, then threadinfo
// reads it back. For thread "a": order=10, then += 5 gives 15, then -= 100 would give -85 and is
// raised to 1.
TEST(ThreadCommandScripts, OrderKeysFollowTheirOperator) {
    struct Step {
        const char* thread;
        const char* arguments;
        std::int64_t order;
    };
    const Step steps[] = {
        {"a", "label=\"idle\", order=10", 10},
        {"a", "order += 5", 15},
        {"a", "order -= 100", 1},  // -=, *= and /= never go below 1
        {"a", "order = 6", 6},
        {"a", "order *= -2", 1},
        {"a", "order = 7", 7},
        {"a", "order /= 0", 7},  // division by 0 keeps the key
        {"a", "order /= 2", 3},
        {"a", "order = -4", -4},  // = sets any key
        {"a", "order %= 3", -4},  // other operators keep it
        {"a", "order = 0x8000000000000000", std::numeric_limits<std::int64_t>::min()},
        {"a", "order /= -1", 1},
        {"b", "label=\"idle\", order += 5", 6},  // a new thread counts from 1
        {"c", "label=\"idle\", order -= 5", 1},
        {"d", "label=\"idle\"", 1},
    };
    std::string body;
    std::vector<VariableCheck> checks;
    for (const Step& s : steps) {
        // The index is taken before push_back, so step k is read into n[k]; the table must stay
        // within the 16 elements of n.
        const std::string element = std::to_string(checks.size());
        body += std::string("    thread path=\"") + s.thread + "\", " + s.arguments + "\n";
        body += std::string("    threadinfo path=\"") + s.thread + "\", result=n[" + element + "], order\n";
        checks.push_back({N, static_cast<std::int64_t>(checks.size()), s.order});
    }
    // The started threads all begin at idle, so that label must exist; the main thread's wait
    // keeps the run from ending before the checks.
    body += "    wait frames=1000\nidle:\n    wait frames=1000\n";
    runAssembledCases(kDeclarations, {{"one step after the other", body, checks}});
}

TEST(ThreadCommandScripts, ThreadsRunByTheirOrderKeysAndTheirEnableBytes) {
    // Trace of the first case: in each of the first two passes b (key 2) runs before a (key 1),
    // giving "baba"; once a gets key 3, a runs first, adding "ab". In the second case enableda=256
    // reads back as 0, so E does not run at first; enableda=1 with enabledb=2 still gives 1 & 2 =
    // 0, and only enabledb=3 makes 1 & 3 nonzero. In the third, b runs first, ends a, and A never
    // adds to n[0].
    runAssembledCases(kDeclarations,
                      {
                          {"a thread given a higher key runs before the others from the next pass on",
                           R"(thread path="a", label="A", order=1
    thread path="b", label="B", order=2
    wait frames=2
    thread path="a", order=3
    wait frames=1000
A:
    t[0] += "a"
    wait frames=1
    goto A
B:
    t[0] += "b"
    wait frames=1
    goto B
)",
                           {{T, 0, "babaab"}},
                           {},
                           {},
                           4},
                          {"a thread runs while the bitwise and of its enable bytes is not 0",
                           R"(thread path="e", label="E", enableda=256
    wait frames=2
    threadinfo path="e", result=n[1], enableda
    thread path="e", enableda=1, enabledb=2
    wait frames=2
    threadinfo path="e", result=n[2], enabledb
    thread path="e", enabledb=3
    wait frames=1000
E:
    n[0] += 1
    wait frames=1
    goto E
)",
                           {{N, 0, 2}, {N, 1, 0}, {N, 2, 2}},
                           {},
                           {},
                           7},
                          {"ending a later sibling before it ran in the pass",
                           R"(thread path="a", label="A", order=1
    thread path="b", label="B", order=2
    wait frames=1000
A:
    n[0] += 1
    wait frames=1
    goto A
B:
    threadend path="a"
    n[1] = 1
    threadinfo path="a", result=n[2], exists
    wait frames=1000
)",
                           {{N, 0, 0}, {N, 1, 1}, {N, 2, 0}},
                           {},
                           {},
                           3},
                      });
}

// $67[k] reads ik and $68[k] reads dk: the first start gives "4 0 40 0 " and 2.0. The restart
// passes only i2, so i1, i10 and d1 read 0 again, as t[2] and d[3] show.
TEST(ThreadCommandScripts, StartParametersAreClearedAndSetByEachStart) {
    // The double parameters receive the prepared integer value: 2.5 arrives as 2.0.
    runAssembledCases(
        kDeclarations,
        {{"a start with parameters, then a restart with one",
          R"(thread path="p", label="P", i1=4, i10=40, d1=3, d10=2.5, runnow
    wait frames=1
    thread path="p", label="P", i2=6, runnow
    wait frames=1000
P:
    n[0] += 1
    t[n[0]] = str($67[1]) + " " + str($67[2]) + " " + str($67[10]) + " " + str($67[11]) + " " + $69[1]
    d[n[0]] = $68[10]
    d[3] = $68[1]
idle:
    wait frames=1
    goto idle
)",
          {{N, 0, 2}, {T, 1, "4 0 40 0 "}, {D, 1, 2.0}, {T, 2, "0 6 0 0 "}, {D, 2, 0.0}, {D, 3, 0.0}},
          {},
          {},
          2}});
}

// Thread "q" stands in a routine of "other.src" that "main.src" called, inside a block and a loop, when
// "SYSTEM" asks about it.
constexpr const char* kQueriedThread = R"(
Q:
line 500
    call R
line auto
    wait frames=1000
script "other.src"
R:
    if 1
        loop 2
line 600
            wait frames=1000
line auto
        end
    end
    return
)";

TEST(ThreadCommandScripts, QueriesAnswerTheFirstQuestionAskedInTheirOrder) {
    // n[8], d[1], t[2] and n[14] are set first, so the checks show the queries overwrite them with
    // 0, 0.0, the empty text and 0.
    const std::string asks = R"(thread path="q", label="Q", order=4
    wait frames=1
    n[8] = 9
    d[1] = 5.0
    t[2] = "x"
    n[14] = 3
    threadinfo path="q", result=t[0], file
    threadinfo path="q", result=n[0], script
    threadinfo path="q", result=t[1], callfile
    threadinfo path="q", result=n[1], callscript
    threadinfo path="q", result=n[2], callline
    threadinfo path="q", result=n[3], line
    threadinfo path="q", result=n[4], ifdepth
    threadinfo path="q", result=n[5], calldepth
    threadinfo path="q", result=n[6], loopdepth
    threadinfo path="q", result=n[7], enableda
    threadinfo path="q", result=d[0], enabledb
    threadinfo path="q", result=n[8], tag1
    threadinfo path="q", result=n[9], tag2
    threadinfo path="q", result=n[10], order, exists
    threadinfo path="q", result=n[11], callline, line
    threadinfo path="q", result=n[15], callscript, script
    threadinfo path="q", result=n[13], ifdepth, tag1
line 700
    threadinfo result=n[12], callline
line auto
    threadinfo path="zz", result=d[1], exists
    threadinfo path="zz", result=t[2], file
    threadinfo path="zz", result=n[14], exists
    wait frames=1000
)";
    runAssembledCases(kDeclarations,
                      {{"every answer about a thread in a call",
                        asks + kQueriedThread,
                        {{T, 0, "other.src"}, {N, 0, 1},  {T, 1, "main.src"}, {N, 1, 0},  {N, 2, 500},
                         {N, 3, 600},         {N, 4, 1},  {N, 5, 1},          {N, 6, 1},  {N, 7, 1},
                         {D, 0, 1.0},         {N, 8, 0},  {N, 9, 0},          {N, 10, 1}, {N, 11, 600},
                         {N, 15, 1},          {N, 13, 0}, {N, 12, 700},  // without a call: the current line
                         {D, 1, 0.0},                                    // a missing thread clears the result
                         {T, 2, ""},          {N, 14, 0}},
                        {},
                        {},
                        2}});
}

// Stores a thread-state text into t[0] before the first frame: `state` with the instruction index of
// `label` (when given).
std::function<void(AssembledScriptRig&)> stateText(ThreadState state, std::string label = {}) {
    // mutable because the lambda writes instructionIndex into its own copy of the state. The label
    // is resolved only after assembly, through the rig's loader; ASSERT_GE returns from the lambda
    // and fails the test when the label is missing.
    return [state, label](AssembledScriptRig& rig) mutable {
        if (!label.empty()) {
            const std::int64_t number = rig.machine.loader.findLabel(label);
            ASSERT_GE(number, 0) << label;
            // A label number is not an instruction index; the label's record gives the instruction
            // to resume at.
            state.instructionIndex =
                rig.machine.loader.label(static_cast<std::uint64_t>(number))->instruction;
        }
        // The encoded text goes into t[0], which the script hands to the thread command as
        // state=t[0].
        rig.machine.variables.storeText(T, 0, encodeThreadState(state));
    };
}

// Only the script name is set; every other field keeps its ThreadState default.
ThreadState stateIn(std::string scriptName) {
    ThreadState s;
    s.scriptName = std::move(scriptName);
    return s;
}

// Each case stores a different state into t[0] before the script starts "s" from it; the errors
// show that the script stops at the failing start.
TEST(ThreadCommandScripts, ThreadStateTexts) {
    // "s" takes over the state in t[0] in the rerun pass of the first frame.
    const std::string restore = R"(thread path="s", label="idle", state=t[0], runnow
    wait frames=1000
idle:
    wait frames=1000
X:
    threadinfo result=n[0], ifdepth
    blockend
    threadinfo result=n[1], ifdepth
    n[2] = 1
    wait frames=1000
Y:
    return
)";
    // Resuming at X inside one open block: ifdepth reads 1, blockend closes the block, and it
    // reads 0.
    ThreadState inBlock = stateIn("MAIN.SRC");
    inBlock.blocks = {{0, 0, 0}};
    // One open call; resuming at Y makes the return go back into a script the set lacks.
    ThreadState inCall = stateIn("main.src");
    inCall.calls = {{0, 0, 0, 9}};
    // Index 5000 lies past the assembled instructions, so nothing of X runs and n[2] stays 0.
    ThreadState pastTheEnd = stateIn("main.src");
    pastTheEnd.instructionIndex = 5000;
    ThreadState deep = stateIn("main.src");  // more than the 4095 bytes a text argument holds
    deep.blocks.assign(63, {0, 1, 2});
    deep.loops.assign(63, {0, 1, 2, 3, 4});
    deep.calls.assign(40, {0, 0, 1, 0});
    runAssembledCases(
        kDeclarations,
        {
            {"the script is named in other letters",
             restore,
             {{N, 0, 1}, {N, 1, 0}, {N, 2, 1}},
             {},
             {},
             1,
             stateText(inBlock, "X")},
            {"an instruction past the script's end: the thread runs nothing",
             restore,
             {{N, 2, 0}},
             {},
             {},
             2,
             stateText(pastTheEnd)},
            {"a script the set does not name",
             restore,
             {},
             {{102130, "thread: the thread state names the unknown script [nowhere.src]."}},
             {},
             1,
             stateText(stateIn("nowhere.src"))},
            {"a name longer than 262 bytes is cut",
             restore,
             {},
             {{102130, "thread: the thread state names the unknown script [" + std::string(262, 'x') + "]."}},
             {},
             1,
             stateText(stateIn(std::string(300, 'x')))},
            {"an open call that returns into a script the set does not have",
             restore,
             {},
             {{104060, "[qvbin\\qvt00009.qbn]ファイルが\n存在しません。"}},
             {},
             1,
             stateText(inCall, "Y")},
            {"a state too long for a text argument",
             restore,
             {},
             {{900000, "[internal error] The data is damaged."}},
             {},
             1,
             stateText(deep)},
            {"a damaged header",
             restore,
             {},
             {{900000, "[internal error] The data is damaged."}},
             {},
             1,
             [](AssembledScriptRig& rig) { rig.machine.variables.storeText(T, 0, "\x01\x02\x03"); }},
            {"a state asked into a number",
             "threadinfo result=n[0], state\n n[1] = 1\n",
             {{N, 1, 0}},
             {{101140,
               "The value does not suit the variable (a number for a text variable, a text for a number "
               "variable, "
               "or an operator texts do not have)."}}},
        });
}

TEST(ThreadCommandScripts, BadThreadsAndTooManyThreads) {
    // A failing command stops the script, so the n[...] = 1 written after it stays 0. In the last
    // case the memory error ends the loop once 4094 starts have succeeded.
    runAssembledCases(kDeclarations, {
                                         {"ending a group",
                                          "threadend path=\"g/\"\n n[0] = 1\n",
                                          {{N, 0, 0}},
                                          {{101293, "threadend: [g] is a thread group, not a thread."}}},
                                         {"ending a thread of a group that does not exist",
                                          "threadend path=\"g/x\"\n n[0] = 1\n",
                                          {{N, 0, 0}},
                                          {{101400, "threadend: the thread [g/x] does not exist."}}},
                                         {"starting a thread in a group that does not exist",
                                          "thread path=\"g/x\", label=\"SYSTEM_START\"\n n[0] = 1\n",
                                          {{N, 0, 0}},
                                          {{100230, "The set [g] on the path does not exist."}}},
                                         {"ending a thread that ended already",
                                          "thread path=\"a\", label=\"idle\"\n threadend path=\"a\"\n n[0] = "
                                          "1\n threadend path=\"a\"\n n[1] "
                                          "= 1\n"
                                          "idle:\n wait frames=1000\n",
                                          {{N, 0, 1}, {N, 1, 0}},
                                          {{101400, "threadend: the thread [a] does not exist."}}},
                                         {"the top of the thread tree holds 4096 threads",
                                          R"(loop 5000
        thread path="t" + str($48), label="idle"
        n[0] += 1
    end
    wait frames=1000
idle:
    wait frames=1000
)",
                                          {{N, 0, 4094}},  // next to the unnamed thread and "SYSTEM"
                                          {{100010, "メモリ不足です。"}}},
                                     });
}

TEST(ThreadCommandScripts, WaitsCountEveryPass) {
    // In the first case the runnow start of "x" adds a rerun pass to the frame, which ends W's
    // one-frame wait, so n[0] reaches 2 in that frame. In the second, frames=2 decides the wait
    // despite ms=50; within this run the wait by milliseconds alone does not end, so n[1] stays 0.
    runAssembledCases(kDeclarations, {
                                         {"a rerun pass within the frame counts as a pass",
                                          R"(thread path="w", label="W", runnow
    wait frames=1
    thread path="x", label="X", runnow
    wait frames=1000
W:
    n[0] += 1
    wait frames=1
    n[0] += 1
    n[2] = $110
    wait frames=1000
X:
    n[1] += 1
    wait frames=1000
)",
                                          {{N, 0, 2}, {N, 1, 1}, {N, 2, 3}}},
                                         {"frames win over milliseconds; no frames wait by the clock",
                                          R"(wait frames=2, ms=50
    n[0] = $110
    wait frames=0, ms=50
    n[1] = 1
    wait frames=1000
)",
                                          {{N, 0, 3}, {N, 1, 0}},
                                          {},
                                          {},
                                          5},
                                     });
}

}  // namespace
}  // namespace qalen::test
