// Loops, blocks, jumps, calls and returns in assembled scripts: how control leaves and re-enters loops and
// blocks at any level, the depths a jump installs, call values and signatures, and forged depths, label
// numbers and signatures, which give numbered errors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/assembled_script_fixture.hpp"

namespace qalen::test {
namespace {

// The scripts address these arrays by element. Their fixed numbers 1000 and 1002 appear in the
// expectations as N and T.
constexpr const char* kDeclarations = R"(var int n[16] @1000
var double d[4] @1001
var text t[4] @1002
)";
// Each expectation is a variable number, an element and the value that element must hold after the
// script has run. Most scripts end in a long wait so that the thread stays parked there.
constexpr std::uint32_t N = 1000, T = 1002;

// In the first case, every pass adds to n[0], but continue skips n[1] from the second pass on,
// giving 3 and 1. Afterwards the loop and block depths both read 0, so continuing out of an if
// unwinds it. In the fourth case, the outer loop's passes 1 to 3 write 10, 20 and 30 once the
// inner loop has ended, and outside all loops $48 reads 0.
TEST(ControlFlowScripts, LoopsAreLeftAndContinuedAtAnyLevel) {
    runAssembledCases(kDeclarations,
                      {
                          {"continue goes to the loop end, which decides",
                           R"(loop 3
        n[0] += 1
        if n[0] > 1
            continue
        end
        n[1] += 1
    end
    threadinfo result=n[2], loopdepth
    threadinfo result=n[3], ifdepth
    wait frames=1000
)",
                           {{N, 0, 3}, {N, 1, 1}, {N, 2, 0}, {N, 3, 0}}},
                          {"break 2 leaves both loops and the block around it",
                           R"(loop 3
        loop
            n[0] += 1
            if n[0] == 2
                break 2
            end
        end
        n[1] += 1
    end
    n[2] = $48
    threadinfo result=n[3], loopdepth
    threadinfo result=n[4], ifdepth
    wait frames=1000
)",
                           {{N, 0, 2}, {N, 1, 0}, {N, 2, 0}, {N, 3, 0}, {N, 4, 0}}},
                          {"continue 2 goes on with the outer loop's next pass",
                           R"(loop 3
        loop 5
            n[0] += 1
            continue 2
            n[1] += 1
        end
        n[2] += 1
    end
    threadinfo result=n[3], loopdepth
    wait frames=1000
)",
                           {{N, 0, 3}, {N, 1, 0}, {N, 2, 0}, {N, 3, 0}}},
                          {"$48 counts the passes of the innermost loop",
                           R"(loop 3
        loop 2
        end
        n[$48] = $48 * 10
    end
    n[0] = $48
    wait frames=1000
)",
                           {{N, 0, 0}, {N, 1, 10}, {N, 2, 20}, {N, 3, 30}}},
                          {"block exit 2 from a loop in a block restores the loop depth saved with the block",
                           R"(if 1
        loop
            n[0] += 1
            if n[0] == 3
                blockexit 2
            end
        end
        n[1] = 1
    end
    threadinfo result=n[2], loopdepth
    threadinfo result=n[3], ifdepth
    n[4] = 1
    wait frames=1000
)",
                           {{N, 0, 3}, {N, 1, 0}, {N, 2, 0}, {N, 3, 0}, {N, 4, 1}}},
                          {"block repeat 2 runs the outer block's start again",
                           R"(if n[0] < 3
        if 1
            n[0] += 1
            blockrepeat 2
        end
    end
    threadinfo result=n[1], ifdepth
    wait frames=1000
)",
                           {{N, 0, 3}, {N, 1, 0}}},
                      });
}

// A label carries the loop and block depths that a jump installs. Jumping into an if 0 gives
// ifdepth 1, and passing its end gives 0 again. A label may be up to 63 levels deep; at 64 the
// thread reports error 101600 and runs no further line, so n[0] stays 0. Inside a routine called
// from one block, a label 63 blocks deep adds to the caller's depth of 1 and so also fails. A
// missing script gives 104060, and an unknown label number or computed name gives 108180.
TEST(ControlFlowScripts, JumpsInstallTheDepthsRecordedWithTheirLabel) {
    runAssembledCases(kDeclarations,
                      {
                          {"a jump into a block",
                           R"(goto inside
    if 0
inside:
        threadinfo result=n[0], ifdepth
    end
    threadinfo result=n[1], ifdepth
    wait frames=1000
)",
                           {{N, 0, 1}, {N, 1, 0}}},
                          {"a jump inside a routine adds the depths the caller had at the call",
                           R"(loop 1
        if 1
            call sub
            threadinfo result=n[2], ifdepth
        end
    end
    n[3] = 1
    wait frames=1000
sub:
    if 1
        goto there
    end
there:
    threadinfo result=n[0], ifdepth
    threadinfo result=n[1], loopdepth
    return
)",
                           {{N, 0, 1}, {N, 1, 1}, {N, 2, 1}, {N, 3, 1}}},
                          {"a label 63 blocks deep",
                           R"(goto deep
    wait frames=1000
label deep if=63
    threadinfo result=n[0], ifdepth
    wait frames=1000
)",
                           {{N, 0, 63}}},
                          {"a label 64 blocks deep",
                           R"(goto deep
    n[1] = 1
label deep if=64
    n[0] = 1
)",
                           {{N, 0, 0}, {N, 1, 0}},
                           {{101600, "blockstart: nesting too deep (blockstart allows at most 64 levels)."}}},
                          {"a label 64 loops deep",
                           R"(goto deep
label deep loop=64
    n[0] = 1
)",
                           {{N, 0, 0}},
                           {{101600, "loopstart: nesting too deep (loopstart allows at most 64 levels)."}}},
                          {"a label 63 blocks deep jumped to from a routine called in a block",
                           R"(if 1
        call sub
    end
    wait frames=1000
sub:
    goto deep
label deep if=63
    n[0] = 1
)",
                           {{N, 0, 0}},
                           {{101600, "blockstart: nesting too deep (blockstart allows at most 64 levels)."}}},
                          {"a label at an instruction past the script's end: the thread runs nothing more",
                           R"(n[0] = 1
    goto far
    n[1] = 1
label far at=500
)",
                           {{N, 0, 1}, {N, 1, 0}},
                           {},
                           {},
                           3},
                          {"a label in a script the set does not have",
                           R"(goto far
    n[0] = 1
label far script=9
    n[1] = 1
)",
                           {{N, 0, 0}, {N, 1, 0}},
                           {{104060, "[qvbin\\qvt00009.qbn]ファイルが\n存在しません。"}}},
                          {"a jump resolved to a label number the set does not have",
                           R"(cmd 42 label(len=0x10000063)
    n[0] = 1
)",
                           {{N, 0, 0}},
                           {{108180, "The label [#99] does not exist."}}},
                          {"a call to a computed name that is no label",
                           R"(call ["no" + "where"]
    n[0] = 1
)",
                           {{N, 0, 0}},
                           {{108180, "The label [nowhere] does not exist."}}},
                      });
}

// In the first case, sub sees $57 = 2, $56[2] = 1 with $56[1] = 0 for the parameter not given, and
// $53[2] = 5. After return i2=7, the caller reads the same pattern through $64, $63 and $60. In
// the second case, the signature counts only i1, so i2 reads as not given and as 0. In the third
// case, a return signature larger than the limit is held to 16 of each kind. The last case shows
// that a call into another script binds the thread there, and the return binds it back to
// main.src.
TEST(ControlFlowScripts, CallValuesKnowWhichWereGiven) {
    runAssembledCases(
        kDeclarations,
        {
            {"parameters and return values by number",
             R"(call sub(i2=5)
    n[3] = $64
    n[4] = $63[1]
    n[5] = $63[2]
    n[6] = $60[2]
    n[7] = $60[1]
    wait frames=1000
sub:
    n[0] = $57
    n[1] = $56[1] * 10 + $56[2]
    n[2] = $53[2] + $53[1]
    return i2=7
)",
             {{N, 0, 2}, {N, 1, 1}, {N, 2, 5}, {N, 3, 2}, {N, 4, 0}, {N, 5, 1}, {N, 6, 7}, {N, 7, 0}}},
            {"a signature that counts fewer parameters than the call gives",
             R"(cmd 43<sig=8> label="sub", i1=1, i2=2
    wait frames=1000
sub:
    n[0] = $57
    n[1] = $53[1]
    n[2] = $53[2]
    n[3] = $56[2]
    return
)",
             {{N, 0, 1}, {N, 1, 1}, {N, 2, 0}, {N, 3, 0}}},
            {"a return signature that counts more than 16 of each kind",
             R"(call sub
    n[0] = $64
    n[1] = $65
    n[2] = $66
    n[3] = $60[1]
    n[4] = $63[16]
    t[0] = $62[16]
    wait frames=1000
sub:
    cmd 79<sig=0xFFFF> #0 = 4, #47 = "last"
)",
             {{N, 0, 16}, {N, 1, 16}, {N, 2, 16}, {N, 3, 4}, {N, 4, 1}, {T, 0, "last"}}},
            {"a call into another script binds the thread there and the return binds it back",
             R"(call far
    threadinfo result=n[1], script
    threadinfo result=t[1], file
    wait frames=1000
script "other.src"
far:
    threadinfo result=n[0], script
    threadinfo result=t[0], file
    return
)",
             {{N, 0, 1}, {T, 0, "other.src"}, {N, 1, 0}, {T, 1, "main.src"}}},
        });
}

}  // namespace
}  // namespace qalen::test
