// The source language: what each construct writes, and the errors it reports.
#include <gtest/gtest.h>

#include "qvasm/qvasm.hpp"
#include "support/temp_folder.hpp"

namespace qalen::qvasm {
namespace {

// Reads a little-endian 32-bit word starting at byte offset at; the caller must keep at + 3 inside
// b.
std::uint32_t u32At(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24;
}

// Records a non-fatal failure when assembly did not succeed, but still returns the result so the
// caller's checks go on and show more detail.
Assembly ok(const std::string& source) {
    Assembly a = assembleToMemory(source);
    EXPECT_TRUE(a.ok) << a.errorText();
    return a;
}

// Each config key writes a 32-bit word at a fixed offset in qvcfg.qbn. The file is a 78-byte fixed
// part followed by the title bytes, and the title's length is stored as a 16-bit value at offset
// 76.
TEST(QvasmAssembler, ConfigurationFieldsLandAtTheirOffsets) {
    Assembly a = ok(R"(config width 300
config height 200
config show 0
config image_order webp png
config sound_order wav
config frame_thread 1
config development 1
config sound 2
config resizable 1
config framed 0
config reserved60 9
config folder_first_dev 0
config folder_first_release 1
config reserved72 4
config title "Title"
)");
    const Bytes& f = a.files.at("qvbin\\qvcfg.qbn");
    ASSERT_EQ(f.size(), 78u + 5);
    const std::pair<std::size_t, std::uint32_t> words[] = {{16, 300}, {20, 200}, {24, 0}, {40, 1},
                                                           {44, 1},   {48, 2},   {52, 1}, {56, 0},
                                                           {60, 9},   {64, 0},   {68, 1}, {72, 4}};
    for (auto [at, value] : words) EXPECT_EQ(u32At(f, at), value) << "offset " << at;
    // Bytes 28..39 receive what the image_order and sound_order keys write.
    EXPECT_EQ(Bytes(f.begin() + 28, f.begin() + 40), (Bytes{6, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(f[76] | f[77] << 8, 5);
    EXPECT_EQ(std::string(f.begin() + 78, f.end()), "Title");
}

TEST(QvasmAssembler, VariableDefinitions) {
    Assembly a = ok(R"(var int a @1005 = 7
var int b
var double:3 c[2][3] = 1.5
sysvar text $12[4]
script "s"
local text d = "x" + "y"
)");
    const std::vector<VariableDef>& defs = a.set.variables.defs;
    // The system variables come first, without the one the source defines itself.
    auto count12 =
        std::count_if(defs.begin(), defs.end(), [](const VariableDef& d) { return d.number == 12; });
    EXPECT_EQ(count12, 1);
    ASSERT_GE(defs.size(), 5u);
    // The source's five definitions are the last five entries, in source order: a, b, c, $12, d.
    const VariableDef* user = &defs[defs.size() - 5];
    EXPECT_EQ(user[0].number, 1005);
    EXPECT_EQ(user[0].intInit, 7);
    EXPECT_EQ(user[1].number, 1000);  // automatic numbers start at 1000
    EXPECT_EQ(user[2].number, 1001);
    // The :3 suffix sets varClass 3; the dims vector keeps the sizes in the order they are
    // written.
    EXPECT_EQ(user[2].varClass, 3);
    EXPECT_EQ(user[2].kind, 2);
    EXPECT_EQ(user[2].dims, (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(user[2].doubleInit, 1.5);
    // sysvar gives scope 3, and local gives scope 2 with owner 0, here where "s" is the only
    // script.
    EXPECT_EQ(user[3].scope, 3);
    EXPECT_EQ(user[3].varClass, 0);
    EXPECT_EQ(user[3].dims, (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(user[4].scope, 2);
    EXPECT_EQ(user[4].owner, 0);
    // The text initialiser is kept as expression bytes, one literal per operand followed by +,
    // rather than being folded into "xy".
    EXPECT_EQ(user[4].textInit, (Bytes{'M', 3, 0, '"', 'x', '"', 'M', 3, 0, '"', 'y', '"', '+', 0, 0}));
    // highestVariable follows the explicit @1005, which is above the automatic 1000 and 1001.
    EXPECT_EQ(a.set.slots.highestVariable, 1005u);
    EXPECT_EQ(a.set.slots.exposedCount, 4u);
}

// Jump targets are stored as instruction indexes in an argument's length field. The if at 0 points
// next at the elseif pair at 3 and end at 8. That pair's next, at index 3, points at the plain
// else at 6. The loop at 9 points at its end at 12.
TEST(QvasmAssembler, ConditionalBlocksAndLoopsRecordTheirIndexes) {
    Assembly a = ok(R"(script "s"
SYSTEM_START:
if $11 == 1
    wait frames=1
elseif $11 == 2
    wait frames=2
else
    wait frames=3
end
loop 4
    break
    continue 2
end
)");
    const ScriptFile& s = a.set.scripts.at(0);
    std::vector<std::uint8_t> commands;
    for (const Instruction& in : s.instructions) commands.push_back(in.command);
    // In the catalogue, 44 takes cond, next and end, 55 takes count and end, and 104 is wait. Each
    // elseif and each else emits two instructions.
    EXPECT_EQ(commands, (std::vector<std::uint8_t>{44, 104, 45, 11, 104, 45, 11, 104, 48, 55, 56, 57, 58}));
    EXPECT_EQ(s.instructions[0].args.size(), 3u);
    EXPECT_EQ(s.instructions[0].args[1].length, 3u);  // else-if branch
    EXPECT_EQ(s.instructions[0].args[2].length, 8u);  // block end
    EXPECT_EQ(s.instructions[3].args[1].length, 6u);  // plain else
    EXPECT_TRUE(s.instructions[6].args.empty());
    EXPECT_EQ(s.instructions[9].args[1].length, 12u);  // loop end
    EXPECT_EQ(s.instructions[9].args[1].offset, 0u);
    EXPECT_TRUE(s.instructions[10].args.empty());   // break without a count
    EXPECT_EQ(s.instructions[11].args.size(), 1u);  // continue 2
    // lines gives each instruction's source line; the two-instruction elseif and else explain the
    // repeated 5 and 7.
    EXPECT_EQ(s.lines, (std::vector<std::uint32_t>{3, 4, 5, 5, 6, 7, 7, 8, 9, 10, 11, 12, 13}));
}

// A label records its if and loop nesting and the index of the instruction after it: loop is 0, if
// is 1, so IN_BOTH is 2. The label directive sets both depths directly.
TEST(QvasmAssembler, LabelsKeepTheirBlockAndLoopDepths) {
    Assembly a = ok(R"(script "s"
SYSTEM_START:
loop 2
    if 1
        IN_BOTH:
        wait frames=1
    end
end
label ODD if=3 loop=4
)");
    // Returns a default LabelRecord when no label has that name.
    auto find = [&a](const char* name) {
        for (const LabelRecord& l : a.set.labels.labels)
            if (l.name == name) return l;
        return LabelRecord{};
    };
    EXPECT_EQ(find("IN_BOTH").ifDepth, 1);
    EXPECT_EQ(find("IN_BOTH").loopDepth, 1);
    EXPECT_EQ(find("IN_BOTH").instruction, 2u);
    EXPECT_EQ(find("ODD").ifDepth, 3);
    EXPECT_EQ(find("ODD").loopDepth, 4);
    EXPECT_EQ(find("SYSTEM_START").ifDepth, 0);
}

// Call arguments get parameter ids by kind and are counted into the signature. In the first call,
// 2 ints, 5 doubles and 2 texts give id 0 for the label, 1-2 for i1-i2, 17-21 for d1-d5 and 33-34
// for t1-t2, kept in source order. 5 is 0b101, so 1 goes into bits 14..15 and 5 >> 2 = 1 into bits
// 0..2.
TEST(QvasmAssembler, CallAndReturnSignaturesAndParameterIds) {
    Assembly a = ok(R"(var text t
script "s"
SYSTEM_START:
    call F(1, 2, 3.5, "a", t, 4.5, 5.5, 6.5, 7.5)
    call F(d3 = 1, t16 = "z")
F:
    return 1, 2.5, "r"
)");
    const ScriptFile& s = a.set.scripts.at(0);
    // Integers in bits 3..7, texts in 9..13, doubles split: low two bits in 14..15, the rest in 0..2.
    EXPECT_EQ(s.instructions[0].signature,
              (2 << 3) | (2 << 9) | (1 << 14) | 1);  // 2 ints, 5 doubles, 2 texts
    std::vector<int> ids;
    for (const ArgRecord& r : s.instructions[0].args) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 17, 33, 34, 18, 19, 20, 21}));
    // Selectors follow the value kind: 3 for the text label F and 2 for the double 3.5, matching
    // 1/2/3 for int, double and text targets in the next test.
    EXPECT_EQ(s.instructions[0].args[0].selector, 3);
    EXPECT_EQ(s.instructions[0].args[3].selector, 2);
    // Named arguments set each count from the highest number used: t16 gives 16 texts and d3 gives
    // 3 doubles, so 3 goes wholly into bits 14..15.
    EXPECT_EQ(s.instructions[1].signature, (16 << 9) | (3 << 14));
    ids.clear();
    for (const ArgRecord& r : s.instructions[2].args) ids.push_back(r.id);
    // return numbers from 0 without a label: i1 is 0, d1 is 16, t1 is 32, and the signature counts
    // one of each.
    EXPECT_EQ(ids, (std::vector<int>{0, 16, 32}));
    EXPECT_EQ(s.instructions[2].signature, (1 << 3) | (1 << 9) | (1 << 14));
}

TEST(QvasmAssembler, AssignmentOperatorsGoInTheTargetsExtraByte) {
    Assembly a = ok(R"(var int n
var double d
var text t
script "s"
    n = 1; n += 1; n -= 1; n *= 1; n /= 1; n %= 1; n &= 1; n |= 1; n ^= 1
    d = 1
    t += "x"
    msgclose 0x04030201, 99
)");
    const ScriptFile& s = a.set.scripts.at(0);
    for (std::uint8_t op = 0; op < 9; ++op) {
        EXPECT_EQ(s.instructions[op].command, 53);
        EXPECT_EQ(s.instructions[op].args[0].extra, op);
        EXPECT_EQ(s.instructions[op].args[0].selector, 1);
    }
    EXPECT_EQ(s.instructions[9].args[0].selector, 2);  // a double target
    EXPECT_EQ(s.instructions[9].args[1].selector, 1);  // an integer value
    // A text target takes selector 3.
    EXPECT_EQ(s.instructions[10].args[0].selector, 3);
    // The close-message record carries the two tags as its first two words.
    EXPECT_EQ(s.instructions[11].args[0], (ArgRecord{1, 2, 3, 4, 99, 0}));
}

// command and argument add catalogue entries that later lines use. cmd, #id and the <...> and
// (...) overrides write the given numbers into the instruction in place of the values the
// assembler would compute.
TEST(QvasmAssembler, CommandsByIdAndForgedFields) {
    Assembly a = ok(R"(command 120 mine
argument 120 2 value text check=3
script "s"
    mine value = "v"
    cmd 117 #9(sel=4, res=7, extra=200) = 5
    layer<count=5, sig=77> path(len=3, off=900)
    cmd 42 label(len=0x10000003)
    blockstart cond = {B 1 rec 0x7E x"AB"}
)");
    const ScriptFile& s = a.set.scripts.at(0);
    EXPECT_EQ(a.set.catalogue.catalogue.commands[120].name, "mine");
    EXPECT_EQ(a.set.catalogue.catalogue.commands[120].args[2].type, ValueType::Text);
    EXPECT_EQ(a.set.catalogue.catalogue.commands[120].args[2].checkKind, 3);
    EXPECT_EQ(s.instructions[0].args[0].id, 2);
    EXPECT_EQ(s.instructions[1].command, 117);
    // The fields compare in the order id, res, selector, extra, length, offset; the last two are
    // computed for the value expression 5.
    EXPECT_EQ(s.instructions[1].args[0], (ArgRecord{9, 7, 4, 200, 4, 6}));
    EXPECT_EQ(s.instructions[2].argCount, 5);
    EXPECT_EQ(s.instructions[2].signature, 77);
    EXPECT_EQ(s.instructions[2].args[0], (ArgRecord{0, 0, 0, 0, 3, 900}));
    // The forged length is stored unchanged, though it far exceeds the script's instruction count.
    EXPECT_EQ(s.instructions[3].args[0].length, 0x10000003u);
    // Braces write raw bytes, so the expression section ends with exactly the forged sequence.
    EXPECT_EQ(Bytes(s.expressionData.end() - 8, s.expressionData.end()),
              (Bytes{'B', 1, 0, 1, 0x7E, 1, 0, 0xAB}));
}

// file sets header words of the named files, keymap and errno fill catalogue tables, errortext
// entries appear in the error texts with a new number at the end, and the script options name its
// own file and list entry.
TEST(QvasmAssembler, FilesTablesAndOverrides) {
    Assembly a = ok(R"(file qvt version=554 highest=70000 count=3
file qvl tag="ABCD"
keymap 200 17
errno 36 "deadlock"
errortext 108180 "no label %s"
errortext 123456 "mine"
script "s" number=4 values=1,2,3,4,5 isize=99
)");
    EXPECT_EQ(u32At(a.files.at("qvbin\\qvt.qbn"), 4), 554u);
    EXPECT_EQ(u32At(a.files.at("qvbin\\qvt.qbn"), 8), 70000u);
    // The tag "ABCD" is stored as its four bytes, read back here as a little-endian word.
    EXPECT_EQ(u32At(a.files.at("qvbin\\qvl.qbn"), 0), 0x44434241u);
    EXPECT_EQ(a.set.catalogue.catalogue.keyMap[200], 17);
    EXPECT_EQ(a.set.catalogue.catalogue.errnoTexts[36], "deadlock");
    auto& texts = a.set.errors.texts;
    EXPECT_NE(
        std::find(texts.begin(), texts.end(), std::pair<std::uint32_t, std::string>{108180, "no label %s"}),
        texts.end());
    EXPECT_EQ(texts.back(), (std::pair<std::uint32_t, std::string>{123456, "mine"}));
    // number=4 names the script's file qvt00004.qbn, and isize=99 lands in that file's word at
    // offset 12.
    ASSERT_TRUE(a.files.count("qvbin\\qvt00004.qbn"));
    EXPECT_EQ(u32At(a.files.at("qvbin\\qvt00004.qbn"), 12), 99u);
    // values fills the script list entry; the fifth value is 5.
    EXPECT_EQ(a.set.scriptList.entries[0].values[4], 5u);
}

// Each message carries its source line number. Messages are matched as substrings, so the prefix
// before the number is not checked.
TEST(QvasmAssembler, ErrorsNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"script \"s\"\n goto NOWHERE", "2: unknown label 'NOWHERE'"},
        {"script \"s\"\nA:\nA:", "3: label 'A' is already defined"},
        {"var int x\nvar int x", "2: variable 'x' is already declared"},
        {"script \"s\"\nelse", "2: else without if"},
        {"script \"s\"\nend", "2: end without if or loop"},
        {"script \"s\"\nif 1", "2: if without end"},
        {"script \"s\"\nloop 1\nelse", "3: else without if"},
        {"var text t\nscript \"s\"\nt = 1", "3: a text variable takes a text"},
        {"var int n\nscript \"s\"\nn = \"a\"", "3: a number variable takes a number"},
        {"var text t\nscript \"s\"\nt -= \"a\"", "3: texts take only = and +="},
        {"script \"s\"\nnosuch 1", "2: unknown command or variable 'nosuch'"},
        {"config colour 3", "1: unknown configuration key"},
        {"sysvar int x", "1: a system variable needs its number"},
        {"script \"s\"\ncall F(i0 = 1)\nF:", "2: parameters are numbered 1..16"},
        {"script \"s\"\ncall F(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1)\nF:", "2: parameters are numbered 1..16"},
        {"script \"s\"\ndim int nope[2] = 0", "2: declared variable expected"},
        {"var int n\nvar int a\nscript \"s\"\ndim int a[n] = 0", "4: a dim size cannot read a variable"},
        {"var int n[2]\nvar int a\nscript \"s\"\ndim int a[2][n[1] + 1]",
         "4: a dim size cannot read a variable"},
        {"file qvx tag=1", "1: unknown file"},
        {"script \"a\"\nscript \"b\" number=0", "2: script number 0 is already used"},
        {"script \"s\"\nwait frames=\"x\" +", "2: expression expected"},
        {"var int n\nscript \"s\"\nn = 1 n", "3: unexpected 'n'"},
        {"script \"s\"\nmsgtext \"unterminated", "2: text not closed"},
    };
    for (const auto& [source, message] : cases) {
        Assembly a = assembleToMemory(source);
        EXPECT_FALSE(a.ok) << source;
        EXPECT_NE(a.errorText().find(message), std::string::npos) << source << "\n" << a.errorText();
    }
    // A set without SYSTEM_START assembles, with a warning.
    Assembly a = assembleToMemory("script \"s\"\n wait frames=1");
    EXPECT_TRUE(a.ok);
    EXPECT_NE(a.errorText().find("warning: no label SYSTEM_START"), std::string::npos);
}

// Assembles into a real folder and checks the symbol JSON. It then disassembles the folder and
// requires the listing to reassemble into identical files.
TEST(QvasmAssembler, GameFolderAndSymbols) {
    test::TempFolder folder;
    ASSERT_TRUE(folder.ok());
    Assembly a =
        assembleToFolder("var int score\nscript \"m.src\"\nSYSTEM_START:\n score += 1\n", folder.path());
    ASSERT_TRUE(a.ok) << a.errorText();
    // score is the first automatically numbered variable, so it gets 1000.
    EXPECT_NE(a.symbols.find("\"score\": {\"number\": 1000"), std::string::npos) << a.symbols;
    EXPECT_NE(a.symbols.find("\"SYSTEM_START\": {\"script\": 0, \"instruction\": 0}"), std::string::npos);
    Disassembly d = disassembleFolder(folder.path());
    EXPECT_TRUE(d.problems.empty());
    EXPECT_NE(d.listing.find("score += 1"), std::string::npos) << d.listing;
    EXPECT_EQ(assembleToMemory(d.listing).files, a.files);
}

}  // namespace
}  // namespace qalen::qvasm
