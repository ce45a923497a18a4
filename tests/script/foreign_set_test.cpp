// A set as another compiler could write it: its own command catalogue (names, value types and check kinds
// differ from the assembler's; the ids are the engine's), its own error texts and its own file tags. The
// engine runs it by the ids and takes every name and text from the set.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/assembled_script_fixture.hpp"

namespace qalen::test {
namespace {

using Value = ScriptValue;
using Check = VariableCheck;

constexpr const char* kCatalogueAndTexts = R"(catalogue empty
command 53 代入
argument 53 0 左辺 numeric
argument 53 1 右辺 text
command 50 整数配列
argument 50 0 変数 numeric
argument 50 1 初期値 numeric check=1
command 25 実数配列
argument 25 0 変数 raw
argument 25 1 初期値 numeric
command 92 文字列配列
argument 92 0 変数 text
argument 92 1 初期値 raw
command 104 待機
argument 104 0 フレーム numeric check=2
command 42 飛ぶ
argument 42 0 ラベル text
errortexts none
errortext 107010 "添字が範囲外です。"
errortext 101010 "%s の %s が %d です（%d 以上）。"
file qvc tag=0x41424344 version=7
file qvt_list tag=0x58585858 version=9
file qvl version=1
var int ib @1000 = 5
var int ia @1001
var double da @1002
var text ta @1003
)";
constexpr const char* kStatements = R"(    ib = 6
    ib += 7.0 / 2
    dim int ia[3] = 4
    dim double da[2] = 7.0 / 2
    dim text ta[2] = "x" + str(ib)
    ta[1] += "y"
    goto NEXT
NEXT:
)";
constexpr int kLastLine = 9;  // of the body: the statement after NEXT

TEST(ForeignSet, RunsByTheIdsWithItsOwnNamesAndTexts) {
    const std::vector<Check> checks = {
        {1000, 0, 9}, {1001, 2, 4}, {1002, 1, 3.5}, {1003, 0, "x9"}, {1003, 1, "x9y"}};
    const auto threeElements = [](AssembledScriptRig& rig) {
        EXPECT_EQ(rig.machine.variables.find(1001)->elementCount, 3);
    };
    const std::string last = "\n    待機 フレーム=1000\n";
    runAssembledCases(kCatalogueAndTexts,
                      {{"ib = ia[3]",
                        kStatements + ("    ib = ia[3]" + last),
                        checks,
                        {{107010, "添字が範囲外です。", kLastLine}},
                        {},
                        1,
                        {},
                        {},
                        true,
                        std::nullopt,
                        threeElements},
                       {"dim int ia[2] = -1",
                        kStatements + ("    dim int ia[2] = -1" + last),
                        checks,
                        {{101010, "整数配列 の 初期値 が -1 です（0 以上）。", kLastLine}},
                        {},
                        1,
                        {},
                        {},
                        true,
                        std::nullopt,
                        threeElements}});
}

// Another compiler may share expression bytes between records and lay them out in any order: records are
// read by their own lengths and offsets.
TEST(ForeignSet, SharedExpressionBytes) {
    auto rig = std::make_unique<AssembledScriptRig>();
    // B 7 at offset 0, H 1000 at offset 4; both assignments use the same two expressions.
    ASSERT_TRUE(rig->runSource(R"(var int ib @1000 = 5
script "main.src"
exprdata x"42010007 480300 00E803"
SYSTEM_START:
    cmd 53 #0(sel=1, len=6, off=4), #1(sel=1, len=4, off=0)
    cmd 53 #0(sel=1, len=6, off=4, extra=1), #1(sel=1, len=4, off=0)
    cmd 53 #0(sel=1, len=6, off=4, extra=3), #1(sel=1, len=6, off=4)
    wait frames=1000
)"));
    EXPECT_TRUE(rig->errors.errors.empty());
    EXPECT_EQ(rig->valueOf({1000, 0, 0}), Value(std::int64_t{196}));  // (7 + 7) * 14
}

}  // namespace
}  // namespace qalen::test
