/*
 * Tests the readers of the compiled files, namely the command catalogue, the slot count, the
 * script list, the label table, the variable definitions and the script images. Each reader parses
 * a byte buffer and returns an empty optional on failure, after logging an error against the file
 * name given in a CompiledFileContext. Fixture builders write well-formed files, and the tests
 * then forge headers, cut files short or patch counts to show that every malformed input ends in
 * one kFileUnreadable report. The script image tests also check how instructions are bound to the
 * command table and the catalogue, and how argument expressions are bounds-checked and compiled.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/error_codes.hpp"
#include "script/command_catalogue.hpp"
#include "script/compiled_file_names.hpp"
#include "script/compiled_set_fixture.hpp"
#include "script/evaluator.hpp"
#include "script/label_table.hpp"
#include "script/script_image.hpp"
#include "script/script_list.hpp"
#include "script/slot_count_file.hpp"
#include "script/variable_definitions.hpp"

// Tables of cases name only the fields that matter to each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace qalen {
namespace {

using test::RecordingErrors;

// The two handlers are told apart only by their addresses, which show where the decoder bound each
// instruction.
int unknownCommand(ScriptMachine&) {
    return -1;
}
int commandOne(ScriptMachine&) {
    return 0;
}

struct ReaderTest : ::testing::Test {
    RecordingErrors log;
    // Errors go to the shared log, and the name is what the reader puts into its reports.
    CompiledFileContext ctx(std::string_view name = "qvbin\\x.qbn") { return {name, log}; }
};

TEST(CompiledFileNames, ScriptNumbersHaveFiveDigits) {
    // The script number is zero-padded to five digits inside the qvbin folder.
    EXPECT_EQ(compiledScriptFileName(0), "qvbin\\qvt00000.qbn");
    EXPECT_EQ(compiledScriptFileName(42), "qvbin\\qvt00042.qbn");
    EXPECT_EQ(compiledScriptFileName(65535), "qvbin\\qvt65535.qbn");
}

TEST_F(ReaderTest, CatalogueKeepsNamesTypesChecksErrnoTextsAndKeyMap) {
    auto catalogue = CommandCatalogue::parse(test::catalogueFile(test::standardCommands()), ctx());
    ASSERT_TRUE(catalogue);
    // The standard fixture defines 44 commands, numbered 0 to 43, so command 44 does not exist.
    EXPECT_EQ(catalogue->commandCount(), 44u);
    const CommandDefinition* one = catalogue->command(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->name, "c1");
    ASSERT_EQ(one->arguments.size(), 3u);
    EXPECT_EQ(one->arguments[1].name, "name");
    EXPECT_EQ(one->arguments[1].valueType, kValueText);
    EXPECT_EQ(one->arguments[2].valueType, kValueRaw);
    EXPECT_EQ(catalogue->command(44), nullptr);
    // Errno texts exist for 0 to 36 only; anything outside, including negative numbers, gives an
    // empty text.
    EXPECT_EQ(catalogue->errnoText(0), "errno 0");
    EXPECT_EQ(catalogue->errnoText(36), "errno 36");
    EXPECT_EQ(catalogue->errnoText(37), "");
    EXPECT_EQ(catalogue->errnoText(-1), "");
    EXPECT_EQ(catalogue->keyMap()[0], 255);
    EXPECT_EQ(catalogue->keyMap()[255], 0);
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(ReaderTest, SlotCountChecksItsVersionAndTheSlotTableSize) {
    struct Case {
        Bytes file;
        int error;  // 0: accepted
    };
    Bytes shortFile = test::slotCountFile(1999);
    shortFile.resize(12);
    // The second argument of the builder is the exposed count and the third the version; versions
    // 554 and 0 are refused. Even the largest stored value is accepted, and a file cut to 12 bytes
    // is unreadable.
    const Case cases[] = {
        {test::slotCountFile(1999, 7), 0},
        {test::slotCountFile(0), 0},
        {test::slotCountFile(1999, 0, 554), error_code::kSlotCountVersion},
        {test::slotCountFile(1999, 0, 0), error_code::kSlotCountVersion},
        {test::slotCountFile(0xFFFFFFFF), 0},  // the variables keep the slots they can address
        {shortFile, error_code::kFileUnreadable},
    };
    for (const Case& c : cases) {
        log.errors.clear();
        auto slots = SlotCount::parse(c.file, ctx("qvbin\\qvt.qbn"));
        EXPECT_EQ(slots.has_value(), c.error == 0);
        if (c.error) {
            ASSERT_EQ(log.codes(), std::vector<int>{c.error});
            EXPECT_TRUE(log.errors[0].stop);
        }
    }
    auto slots = SlotCount::parse(test::slotCountFile(1999, 7), ctx());
    // The slot count is the stored value plus one, so 1999 gives 2000.
    EXPECT_EQ(slots->slotCount(), 2000u);
    EXPECT_EQ(slots->exposedCount, 7u);
}

TEST_F(ReaderTest, ScriptListKeepsNamesByNumberAndValuesInEntryOrder) {
    // The count is the highest script number plus one. A later entry for the same number replaces
    // the name, and a number that no entry names gets "". Values are looked up by entry position
    // counting from 1, in file order, so positions 0 and 4 give nothing.
    auto list = ScriptList::parse(
        test::scriptListFile({{2, "c.src", 30}, {0, "x.src", 10}, {0, "a.src", 20}}), ctx());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 3u);
    EXPECT_EQ(*list->name(0), "a.src");
    EXPECT_EQ(*list->name(1), "");  // no entry named it; a later entry for 0 replaced the earlier
    EXPECT_EQ(*list->name(2), "c.src");
    EXPECT_EQ(list->name(3), nullptr);
    EXPECT_EQ(list->entryValue(1), 30u);
    EXPECT_EQ(list->entryValue(2), 10u);
    EXPECT_EQ(list->entryValue(3), 20u);
    EXPECT_EQ(list->entryValue(0), std::nullopt);
    EXPECT_EQ(list->entryValue(4), std::nullopt);

    // With two entries, number 2 is refused with kScriptNumber, and the offending number is the
    // error's first argument.
    EXPECT_FALSE(ScriptList::parse(test::scriptListFile({{0, "a"}, {2, "b"}}), ctx()));
    ASSERT_EQ(log.codes(), std::vector<int>{error_code::kScriptNumber});
    EXPECT_EQ(std::get<std::int64_t>(log.errors[0].args[0]), 2);
}

// A name whose hash has the given top byte.
std::string nameWithTopByte(std::uint8_t top, int skip = 0) {
    // Tries "L0", "L1" and so on, and returns the first name whose hash has the wanted top byte
    // after skipping `skip` matches.
    for (int i = 0;; ++i) {
        std::string name = std::string("L").append(std::to_string(i));
        if (murmurHash2(name) >> 24 == top && skip-- == 0) return name;
    }
}

TEST_F(ReaderTest, LabelsAreFoundFromTheirHashGroupToTheEndOfTheTable) {
    const std::string zero = nameWithTopByte(0);
    const std::string zero2 = nameWithTopByte(0, 1);
    const std::string high = nameWithTopByte(0x80);
    const std::string top = nameWithTopByte(0xFF);
    const std::uint32_t highHash = murmurHash2(high);
    // Label 1 pretends to have the hash of `high`: only the name comparison tells them apart.
    std::vector<test::LabelSpec> labels = {{zero, 10, 0, 1, 2},
                                           {"impostor", 11, 0, 0, 0, highHash},
                                           {high, 12, 1},
                                           {top, 13, 2},
                                           {zero2, 14, 3}};
    struct Case {
        std::string name;
        std::vector<std::uint32_t> buckets;  // top byte 0, 0x80, 0xFF
        std::int64_t expected;
    };
    // The bucket for a hash's top byte gives the index where the scan starts, and the scan then
    // runs to the end of the table. A label is found only when both its stored hash and its name
    // match. So a start past the label misses it, a start of 5 (the label count) finds nothing,
    // and bucket 0 starts at label 0 whatever the table says.
    const Case cases[] = {
        {zero, {0, 1, 3}, 0},        {zero2, {0, 1, 3}, 4},  // a scan goes on past the other groups
        {high, {0, 1, 3}, 2},                                // the impostor has the hash but not the name
        {"impostor", {0, 1, 3}, -1},                         // its stored hash is not its name's hash
        {top, {0, 1, 3}, 3},         {top, {0, 1, 0}, 3},    // a group starting early just scans more
        {top, {0, 1, 4}, -1},                                // a group starting after the label misses it
        {top, {0, 1, 5}, -1},                                // a group start not below the count: no label
        {high, {0, 3, 3}, -1},       {zero, {99, 1, 3}, 0},  // group 0 always starts at label 0
        {"", {0, 1, 3}, -1},         {"missing", {0, 1, 3}, -1},
    };
    for (const Case& c : cases) {
        // Every other bucket starts at 5, the label count, so it finds nothing.
        std::vector<std::uint32_t> buckets(256, 5);
        buckets[0] = c.buckets[0];
        buckets[0x80] = c.buckets[1];
        buckets[0xFF] = c.buckets[2];
        auto table = LabelTable::parse(test::labelFileAsGiven(labels, buckets), ctx());
        ASSERT_TRUE(table);
        EXPECT_EQ(table->find(c.name), c.expected) << c.name;
    }
    auto table = LabelTable::parse(test::labelFileAsGiven(labels, std::vector<std::uint32_t>(256, 0)), ctx());
    // The label fields follow the spec's order: name, instruction, script, if-depth and
    // loop-depth.
    ASSERT_EQ(table->size(), 5u);
    const Label* first = table->label(0);
    EXPECT_EQ(first->name, zero);
    EXPECT_EQ(first->instruction, 10u);
    EXPECT_EQ(first->ifDepth, 1);
    EXPECT_EQ(first->loopDepth, 2);
    EXPECT_EQ(table->label(4)->script, 3);
    EXPECT_EQ(table->label(5), nullptr);
}

TEST_F(ReaderTest, TheFirstOfTwoLabelsWithOneNameWins) {
    auto table = LabelTable::parse(test::labelFile({{"twice", 1}, {"twice", 2}}), ctx());
    ASSERT_TRUE(table);
    // Both labels share one hash and name, and the scan stops at the first match, so the first
    // label wins.
    EXPECT_EQ(table->label(table->find("twice"))->instruction, 1u);
}

struct ScriptImageTest : ReaderTest {
    CommandCatalogue catalogue =
        *CommandCatalogue::parse(test::catalogueFile(test::standardCommands()), ctx());
    CommandTable commands;
    // Only slot 1 gets a real handler; every other command, in or out of the table, falls back to
    // unknownCommand.
    ScriptImageTest() {
        commands.unknown = unknownCommand;
        commands.slots[1] = commandOne;
    }
    std::optional<ScriptImage> decode(const Bytes& file, const ScriptKey& key = test::testKey()) {
        // Every image is decoded as script 7 under its compiled file name, which failure reports
        // must carry.
        return ScriptImage::decode(file, 7, key, catalogue, commands, ctx("qvbin\\qvt00007.qbn"));
    }
};

TEST_F(ScriptImageTest, DecodesInstructionsArgumentsExpressionsAndLines) {
    Bytes data;
    const Bytes five = {'B', 1, 0, 5, 'X'};  // odd section lengths show that every section restarts the key
    test::ArgSpec value = test::expressionArg(data, 0, five, 2);
    value.extra = 3;
    test::ArgSpec name = test::expressionArg(data, 1, test::expressionBytes("M\"x\""));
    const test::ArgSpec index{.id = 2, .selector = 0, .length = 17, .offset = 0};  // carries an index
    // Each instruction spec gives the command, the arguments, the signature and the line number.
    const Bytes file = test::scriptFile({{1, {value, name, index}, 0, 10},
                                         {200, {{.id = 9, .length = 1, .offset = 0}}, 0x1234, 11},
                                         {0, {}, 0, 12}},
                                        data, test::testKey());
    auto image = decode(file);
    ASSERT_TRUE(image) << log.codes().size();
    EXPECT_TRUE(image->loaded());
    EXPECT_EQ(image->number(), 7u);
    ASSERT_EQ(image->instructionCount(), 3u);

    const Instruction& first = image->instruction(0);
    EXPECT_EQ(first.command, 1);
    EXPECT_EQ(first.handler, &commandOne);
    EXPECT_EQ(first.definition, catalogue.command(1));
    auto args = image->arguments(first);
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0].selector, 2);
    EXPECT_EQ(args[0].extra, 3);
    EXPECT_EQ(args[0].definition, &catalogue.command(1)->arguments[0]);
    EXPECT_TRUE(args[0].expressionInBounds);
    EXPECT_EQ(Bytes(args[0].expression.begin(), args[0].expression.end()), five);
    EXPECT_EQ(args[1].definition->name, "name");
    EXPECT_EQ(Bytes(args[1].expression.begin(), args[1].expression.end()), test::expressionBytes("M\"x\""));
    // An argument outside the expression data keeps its stored length but gets no expression
    // bytes.
    EXPECT_FALSE(args[2].expressionInBounds);
    EXPECT_TRUE(args[2].expression.empty());
    EXPECT_EQ(args[2].length, 17u);

    const Instruction& second = image->instruction(1);
    // Command 200 has neither a table slot nor a catalogue entry, so it gets the fallback handler
    // and no definition, and its arguments have no definitions either.
    EXPECT_EQ(second.handler, &unknownCommand);  // beyond the command table
    EXPECT_EQ(second.definition, nullptr);       // beyond the catalogue
    EXPECT_EQ(second.signature, 0x1234);
    EXPECT_EQ(image->arguments(second)[0].definition, nullptr);
    EXPECT_EQ(image->arguments(second)[0].firstWord(), 0x00010009u);

    EXPECT_EQ(image->instruction(2).handler, &unknownCommand);  // a slot without a handler
    EXPECT_TRUE(image->arguments(image->instruction(2)).empty());
    EXPECT_EQ(image->line(0), 10u);
    EXPECT_EQ(image->line(2), 12u);
    // A line past the last instruction answers 0.
    EXPECT_EQ(image->line(3), 0u);
    EXPECT_EQ(image->expressionData().size(), data.size());
}

TEST_F(ScriptImageTest, TheGivenKeyDescramblesTheSections) {
    const ScriptKey other{0x11, 0x22, 0x33, 0x44};
    const Bytes file = test::scriptFile({{1, {}, 0x5678, 9}}, {}, other);
    auto image = decode(file, other);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->instruction(0).command, 1);
    EXPECT_EQ(image->instruction(0).signature, 0x5678);
    EXPECT_EQ(image->line(0), 9u);
}

TEST_F(ScriptImageTest, ExpressionsMustLieInsideTheirSection) {
    Bytes data(10, 'x');
    struct Case {
        std::uint32_t offset, length;
        bool inside;
    };
    // An expression is inside when offset plus length does not pass the 10 data bytes, so an empty
    // one at offset 10 counts as inside but not at 11. Sums that would overflow 32 bits and
    // lengths at or above kResolvedJumpBase are refused, while the instruction itself still
    // decodes.
    const Case cases[] = {
        {0, 10, true},  {10, 0, true},          {9, 1, true},           {9, 2, false},
        {11, 0, false}, {0xFFFFFFFF, 2, false}, {2, 0xFFFFFFFF, false}, {0, kResolvedJumpBase + 3, false}};
    for (const Case& c : cases) {
        auto image = decode(
            test::scriptFile({{1, {{.length = c.length, .offset = c.offset}}}}, data, test::testKey()));
        ASSERT_TRUE(image);
        const ArgumentRecord& arg = image->arguments(image->instruction(0))[0];
        EXPECT_EQ(arg.expressionInBounds, c.inside) << c.offset << "+" << c.length;
        EXPECT_EQ(arg.expression.size(), c.inside ? c.length : 0u);
    }
}

TEST_F(ScriptImageTest, ArgumentsCarryTheirExpressionsDecoded) {
    Bytes data;
    const test::ArgSpec sum = test::expressionArg(data, 0, test::expressionBytes("B5 B2 +"));
    const test::ArgSpec outside{.length = 4, .offset = static_cast<std::uint32_t>(data.size())};
    auto image = decode(test::scriptFile({{1, {sum, outside, sum}}}, data, test::testKey()));
    ASSERT_TRUE(image);
    auto args = image->arguments(image->instruction(0));
    Variables variables(log);
    Evaluator evaluator(variables, log);
    // The compiled expression for "B5 B2 +" evaluates to 7, and the same bytes used by two
    // arguments both evaluate.
    EXPECT_EQ(evaluator.evalInteger(*args[0].compiled), 7);
    EXPECT_EQ(evaluator.evalInteger(*args[2].compiled), 7);
    EXPECT_TRUE(log.errors.empty());
    // An argument whose bytes are not in the file is a malformed expression when evaluated.
    evaluator.evalInteger(*args[1].compiled);
    EXPECT_EQ(log.codes(), std::vector<int>{900030});
}

TEST_F(ScriptImageTest, HeaderSizesThatDisagreeWithTheFileAreRefused) {
    Bytes data = test::expressionBytes("M\"abc\"");
    const test::ArgSpec arg = test::expressionArg(data, 0, {});
    const std::vector<test::InstructionSpec> code = {{1, {arg}}, {1, {arg, arg}}};
    struct Case {
        test::ScriptHeaderForgery forged;
        std::optional<std::uint8_t> argCount;
        bool accepted;
    };
    // The forged header sizes must agree with the bytes present. An instruction count of 1 leaves
    // part of the sections unread and is still accepted, while three records need 36 argument
    // bytes and 24 falls short. Sizes whose sum wraps 32 bits, such as two halves of 2^32, are
    // refused, as is an argument count of 255 that the argument section cannot hold.
    const Case cases[] = {
        {{}, {}, true},
        {{.instructionCount = 3}, {}, false},  // the sections are too small for three
        {{.instructionCount = 1}, {}, true},   // the rest of the sections is never read
        {{.instructionCount = 0xFFFFFFFF}, {}, false},
        {{.instructionSize = 4}, {}, false},
        {{.lineSize = 4}, {}, false},
        {{.argumentSize = 24}, {}, false},            // three records need 36 bytes
        {{.expressionSize = 0xFFFFFFF0}, {}, false},  // sections past the end of the file
        {{.argumentSize = 0x80000000, .expressionSize = 0x80000000}, {}, false},
        {{}, 255, false},  // a lying argument count
    };
    for (const Case& c : cases) {
        log.errors.clear();
        std::vector<test::InstructionSpec> forgedCode = code;
        forgedCode[0].argCount = c.argCount;
        auto image = decode(test::scriptFile(forgedCode, data, test::testKey(), c.forged));
        EXPECT_EQ(image.has_value(), c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(log.codes(), std::vector<int>{error_code::kFileUnreadable});
            // The file name from the context is the report's first argument.
            EXPECT_EQ(std::get<std::string>(log.errors[0].args[0]), "qvbin\\qvt00007.qbn");
        }
    }
}

// Every reader, given its file cut short at every length, reports 104010 and gives nothing; and never reads
// outside the bytes (the sanitizer build checks that).
TEST_F(ScriptImageTest, EveryFileCutShortAnywhereIsReported) {
    Bytes data;
    const test::ArgSpec arg = test::expressionArg(data, 0, test::expressionBytes("M\"x\""));
    struct Case {
        const char* what;
        Bytes file;
        std::function<bool(const Bytes&)> parse;
    };
    const Case cases[] = {
        {"qvc", test::catalogueFile(test::standardCommands()),
         [&](const Bytes& f) { return CommandCatalogue::parse(f, ctx()).has_value(); }},
        {"qvt", test::slotCountFile(1999),
         [&](const Bytes& f) { return SlotCount::parse(f, ctx()).has_value(); }},
        {"qvt_list", test::scriptListFile({{0, "a.src"}, {1, "b.src"}}),
         [&](const Bytes& f) { return ScriptList::parse(f, ctx()).has_value(); }},
        {"qvv",
         test::variableFile({{.number = 1000, .dims = {2}},
                             {.number = 1001, .kind = 2},
                             {.number = 1001, .kind = 3, .text = test::expressionBytes("M\"t\"")}}),
         [&](const Bytes& f) { return VariableDefinitions::parse(f, 1002, log).has_value(); }},
        {"qvl", test::labelFile({{"a"}, {"bb"}}),
         [&](const Bytes& f) { return LabelTable::parse(f, ctx()).has_value(); }},
        {"qvt00007", test::scriptFile({{1, {arg}}, {0, {}}}, data, test::testKey()),
         [&](const Bytes& f) { return decode(f).has_value(); }},
    };
    for (const Case& c : cases) {
        // The full file must parse, so each failure below comes only from cutting it.
        ASSERT_TRUE(c.parse(c.file)) << c.what;
        for (std::size_t length = 0; length < c.file.size(); ++length) {
            log.errors.clear();
            // Every prefix shorter than the file is tried, from empty up to one byte short.
            const Bytes cut(c.file.begin(), c.file.begin() + length);
            EXPECT_FALSE(c.parse(cut)) << c.what << " cut at " << length;
            EXPECT_EQ(log.codes(), std::vector<int>{error_code::kFileUnreadable})
                << c.what << " cut at " << length;
        }
    }
}

// Counts set to the largest value are refused from the bytes present, before anything is reserved.
TEST_F(ReaderTest, LyingCountsAreRefusedBeforeAnythingIsReserved) {
    struct Case {
        const char* what;
        Bytes file;
        std::size_t at;  // the count's offset
        std::function<bool(const Bytes&)> parse;
    };
    Case cases[] = {
        {"qvc", test::catalogueFile(test::standardCommands()), 8,
         [&](const Bytes& f) { return CommandCatalogue::parse(f, ctx()).has_value(); }},
        {"qvt_list", test::scriptListFile({{0, "a.src"}}), 8,
         [&](const Bytes& f) { return ScriptList::parse(f, ctx()).has_value(); }},
        {"qvl", test::labelFile({{"a"}}), 8,
         [&](const Bytes& f) { return LabelTable::parse(f, ctx()).has_value(); }},
        {"qvt_list name", test::scriptListFile({{0, "a.src"}}), 16,
         [&](const Bytes& f) { return ScriptList::parse(f, ctx()).has_value(); }},
    };
    for (Case& c : cases) {
        // Each count is patched to three large values, and every one must be refused against the
        // bytes actually present.
        for (std::uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000000u}) {
            log.errors.clear();
            ByteWriter w;
            w.bytes(c.file);
            w.patchU32(c.at, value);
            EXPECT_FALSE(c.parse(w.buffer())) << c.what;
            EXPECT_EQ(log.codes(), std::vector<int>{error_code::kFileUnreadable}) << c.what;
        }
    }
    // The variable definitions' count is 16 bits.
    Bytes defs = test::variableFile({{.number = 1000}});
    // Both bytes of the 16-bit count are set to 0xFF.
    defs[8] = defs[9] = 0xFF;
    EXPECT_FALSE(VariableDefinitions::parse(defs, 1002, log));
    // An argument count larger than the file.
    Bytes qvc = test::catalogueFile({{"c0", {{"a", 0, 0}}}});
    // The fourth byte of the argument count at offset 16 is raised, so the count exceeds what the
    // file can hold.
    qvc[16 + 3] = 0xFF;
    EXPECT_FALSE(CommandCatalogue::parse(qvc, ctx()));
}

}  // namespace
}  // namespace qalen
