// Forging calls change exactly what they say, in the plain bytes, and leave the rest of the set as it was.
#include "qvasm/forge.hpp"

#include <gtest/gtest.h>

#include "qvasm/expression.hpp"
#include "qvasm/qvasm.hpp"

namespace qalen::qvasm {
namespace {

// Script 0 gets three instructions: the assignment, the wait and the jump. The tests reach them as
// indices 0, 1 and 2.
constexpr const char* kSource = R"(var int n
script "f.src"
SYSTEM_START:
    n = 1 + 2
    wait frames=1
    goto SYSTEM_START
)";

class QvasmForge : public ::testing::Test {
  protected:
    // Each test starts from a fresh assembly. original keeps an untouched copy for resets and for
    // byte-by-byte comparison.
    void SetUp() override {
        Assembly a = assembleToMemory(kSource);
        ASSERT_TRUE(a.ok) << a.errorText();
        files = a.files;
        original = files;
    }
    // Decodes script 0 from the current files with the test's key. Decode problems are dropped
    // here; tests that need them decode directly.
    ScriptFile script() {
        std::vector<std::string> problems;
        return decodeScript(files.at("qvbin\\qvt00000.qbn"), key, problems);
    }

    // The tests rely on this key matching the one assembleToMemory scrambled with, since it runs
    // without options.
    forge::Key key = DataKeys{}.scriptKey();
    FileMap files, original;
};

TEST_F(QvasmForge, InstructionFields) {
    ASSERT_TRUE(forge::setCommand(files, 0, 1, 17, key));
    ASSERT_TRUE(forge::setSignature(files, 0, 2, 0xBEEF, key));
    ScriptFile s = script();
    EXPECT_EQ(s.instructions[1].command, 17);
    EXPECT_EQ(s.instructions[2].signature, 0xBEEF);
    // Instruction 0 was not touched and keeps the assignment's command.
    EXPECT_EQ(s.instructions[0].command, 53);
    EXPECT_FALSE(forge::setCommand(files, 0, 3, 1, key));  // no fourth instruction
    EXPECT_FALSE(forge::setCommand(files, 9, 0, 1, key));  // no script 9
}

TEST_F(QvasmForge, ArgumentCountShiftsTheWalk) {
    // Raising the assignment's count from 2 to 3 makes the decoder take one more record.
    // Instruction 1's records then start one later, so they are either empty or begin with a
    // record whose id is 0.
    ASSERT_TRUE(forge::setArgumentCount(files, 0, 0, 3, key));
    ScriptFile s = script();
    EXPECT_EQ(s.instructions[0].argCount, 3);
    EXPECT_EQ(s.instructions[0].args.size(), 3u);  // took the wait's record
    EXPECT_TRUE(s.instructions[1].args.empty() || s.instructions[1].args[0].id == 0);
}

TEST_F(QvasmForge, RecordsJumpsAndOperationCodes) {
    forge::RecordFields f;
    f.selector = 9;
    f.extra = 200;
    // Record 1 of instruction 0 is the value of "n = 1 + 2", so its selector and extra fields are
    // the ones rewritten.
    ASSERT_TRUE(forge::setArgumentRecord(files, 0, 0, 1, f, key));
    ASSERT_TRUE(forge::setResolvedJump(files, 0, 2, 77, key));
    ASSERT_TRUE(forge::setOperationCode(files, 0, 0, 1, 2, 0x7F, key));  // the '+' of 1 + 2
    ScriptFile s = script();
    EXPECT_EQ(s.instructions[0].args[1].selector, 9);
    EXPECT_EQ(s.instructions[0].args[1].extra, 200);
    // The resolved jump shows up in the length field as 0x10000000 plus the label index, 77 here.
    EXPECT_EQ(s.instructions[2].args[0].length, 0x10000000u + 77);
    const ArgRecord& value = s.instructions[0].args[1];
    DecodedExpression e = decodeRecords(ByteSpan(s.expressionData).subspan(value.offset, value.length));
    ASSERT_EQ(e.records.size(), 3u);
    EXPECT_EQ(e.records[2].code, 0x7F);
    // The value has three records (B 1, B 2, +), so index 3 does not exist and the call fails.
    EXPECT_FALSE(forge::setOperationCode(files, 0, 0, 1, 3, 0x7F, key));
    // The listing of the forged set says what is wrong.
    Disassembly d = disassemble(files);
    std::string all;
    for (const std::string& p : d.problems) all += p + "\n";
    EXPECT_NE(all.find("unknown operation code 127"), std::string::npos) << all;
    EXPECT_NE(all.find("jump resolved to label 77"), std::string::npos) << all;
}

TEST_F(QvasmForge, SectionsAndHeaders) {
    // Cutting the line section to 4 bytes leaves one line entry, and decoding reports the
    // mismatch.
    ASSERT_TRUE(forge::truncateSection(files, 0, forge::Section::Lines, 4, key));
    std::vector<std::string> problems;
    ScriptFile s = decodeScript(files.at("qvbin\\qvt00000.qbn"), key, problems);
    EXPECT_EQ(s.lines.size(), 1u);
    EXPECT_FALSE(problems.empty());
    files = original;
    // Header word 2 shows up as overrides.instructionCount, which the decoder keeps apart from
    // what it actually decoded.
    ASSERT_TRUE(forge::setScriptHeaderWord(files, 0, 2, 1000));
    EXPECT_EQ(script().overrides.instructionCount, 1000u);
    ASSERT_TRUE(forge::setVersion(files, "qvbin\\qvt.qbn", 554));
    // The version is written little-endian at offset 4, so byte 4 holds the low byte of 554.
    EXPECT_EQ(files.at("qvbin\\qvt.qbn")[4], 554 & 0xFF);
    ASSERT_TRUE(forge::truncateFile(files, "qvbin\\qvl.qbn", 20));
    EXPECT_EQ(files.at("qvbin\\qvl.qbn").size(), 20u);
    // A truncation can only shorten: asking for 21 bytes from a 20-byte file fails.
    EXPECT_FALSE(forge::truncateFile(files, "qvbin\\qvl.qbn", 21));
    ASSERT_TRUE(forge::removeFile(files, "qvbin\\qve.qbn"));
    EXPECT_FALSE(files.count("qvbin\\qve.qbn"));
    // A plain-section patch changes only its bytes; everything else keeps its scrambled form.
    files = original;
    const std::uint8_t command[] = {99};
    ASSERT_TRUE(forge::patchSection(files, 0, forge::Section::Instructions, 4, command, key));
    const Bytes &a = files.at("qvbin\\qvt00000.qbn"), &b = original.at("qvbin\\qvt00000.qbn");
    ASSERT_EQ(a.size(), b.size());
    // Only offset 36 differs: the 32-byte header plus 4 bytes into the instruction section. That
    // is instruction 1's command byte.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i] != b[i], i == 32 + 4) << i;
}

TEST_F(QvasmForge, Labels) {
    forge::LabelFields f;
    f.instruction = 500;
    f.script = 3;
    f.ifDepth = 64;
    f.hash = 0xDEADBEEF;
    // Label 0 is the only label (SYSTEM_START), so it can be rewritten; index 1 fails below.
    ASSERT_TRUE(forge::setLabel(files, 0, f));
    ASSERT_TRUE(forge::setLabelBucket(files, 0xDE, 7));
    std::vector<std::string> problems;
    // Both the label fields and the bucket start written by the two calls above must read back
    // through the decoder.
    LabelFile l = decodeLabels(files.at("qvbin\\qvl.qbn"), problems);
    ASSERT_EQ(l.labels.size(), 1u);
    EXPECT_EQ(l.labels[0].instruction, 500u);
    EXPECT_EQ(l.labels[0].script, 3);
    EXPECT_EQ(l.labels[0].ifDepth, 64);
    EXPECT_EQ(l.labels[0].hash, 0xDEADBEEFu);
    EXPECT_EQ(l.buckets[0xDE], 7u);
    EXPECT_FALSE(forge::setLabel(files, 1, f));
}

}  // namespace
}  // namespace qalen::qvasm
