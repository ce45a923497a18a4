#include "script/script_loader.hpp"

#include <gtest/gtest.h>

#include "base/error_codes.hpp"
#include "script/compiled_file_names.hpp"
#include "script/compiled_set_fixture.hpp"

// Tables of cases name only the fields that matter to each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace qalen {
namespace {

using test::LoaderParts;
using test::RecordingErrors;
using test::textLiteral;

// Two scripts: script 0 starts at SYSTEM_START and jumps and calls into script 1.
std::map<std::string, Bytes> standardSet(std::vector<std::uint32_t>& labelNumbers, std::string& firstLabel) {
    std::map<std::string, Bytes> files;
    files["qvbin\\qve.qbn"] = Bytes(16, 0);
    files["qvbin\\qvc.qbn"] = test::catalogueFile(test::standardCommands());
    files["qvbin\\qvt.qbn"] = test::slotCountFile(1003, 5);
    files["qvbin\\qvt_list.qbn"] = test::scriptListFile({{0, "main.src"}, {1, "sub.src"}});
    files["qvbin\\qvv.qbn"] =
        test::variableFile({{.scope = 1, .number = 1000, .integerValue = 7},
                            {.scope = 2, .owner = 1, .number = 1001, .integerValue = 8},
                            {.scope = 3, .number = 12, .kind = 3, .text = test::expressionBytes("M\"hi\"")},
                            {.scope = 2, .owner = 0, .number = 1002, .integerValue = 9},
                            {.scope = 4, .number = 1003}});
    // Label 0 of the sorted table is never pre-resolved for a call; padding makes sure "sub" is not it.
    const std::vector<test::LabelSpec> labels = {
        {"SYSTEM_START", 0, 0, 0, 0}, {"sub", 2, 1, 1, 0}, {"pad1"}, {"pad2"}, {"pad3"}};
    files["qvbin\\qvl.qbn"] = test::labelFile(labels, &labelNumbers);
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labelNumbers[i] == 0) firstLabel = labels[i].name;

    Bytes data;
    const test::ArgSpec constantJump = test::expressionArg(data, 0, test::expressionBytes("M\"sub\""));
    const test::ArgSpec variableJump = test::expressionArg(data, 0, test::expressionBytes("H1000"));
    const test::ArgSpec unknownJump = test::expressionArg(data, 0, test::expressionBytes("M\"nowhere\""));
    test::ArgSpec callLabel = test::expressionArg(data, 0, test::expressionBytes("M\"sub\""));
    callLabel.selector = 0x34;  // whatever the file holds there is replaced
    callLabel.extra = 0x12;
    const test::ArgSpec callParam = test::expressionArg(data, 1, test::expressionBytes("B7"));
    test::ArgSpec variableCall = test::expressionArg(data, 0, test::expressionBytes("H1000"));
    variableCall.selector = 9;
    const test::ArgSpec startCall = test::expressionArg(data, 0, textLiteral(firstLabel));
    files["qvbin\\qvt00000.qbn"] = test::scriptFile({{kJumpCommand, {constantJump}},
                                                     {kJumpCommand, {variableJump}},
                                                     {kJumpCommand, {unknownJump}},
                                                     {kCallCommand, {callParam, callLabel}},
                                                     {kCallCommand, {variableCall}},
                                                     {kCallCommand, {startCall}},
                                                     {kJumpCommand, {}},
                                                     {kJumpCommand, {{.length = kResolvedJumpBase + 1}}}},
                                                    data, test::testKey());
    files["qvbin\\qvt00001.qbn"] = test::scriptFile({{0, {}}, {0, {}}, {0, {}}}, {}, test::testKey());
    return files;
}

struct LoaderTest : ::testing::Test, LoaderParts {
    std::vector<std::uint32_t> labelNumbers;  // of the labels of the standard set, in the order given
    std::string firstLabel;                   // the name of label number 0

    LoaderTest() { files.files = standardSet(labelNumbers, firstLabel); }
    std::uint32_t label(const std::string& name) {
        return static_cast<std::uint32_t>(loader.findLabel(name));
    }
    const ArgumentRecord& arg(const ScriptImage& image, std::uint32_t instruction, std::size_t position = 0) {
        return image.arguments(image.instruction(instruction))[position];
    }
};

ValueKind kindOf(const Variables& variables, std::uint32_t number) {
    return variables.find(number)->kind;
}

TEST_F(LoaderTest, StartUpReadsEveryFileInOrderAndStartsTheSystemThread) {
    ASSERT_TRUE(loader.loadAll()) << log.codes().size();
    EXPECT_TRUE(log.errors.empty());
    const std::vector<std::string> calls = {"errors 16", "commands 44", "system SYSTEM_START"};
    EXPECT_EQ(hooks.calls, calls);
    ASSERT_NE(hooks.systemScript, nullptr);
    EXPECT_EQ(hooks.systemScript->number(), 0u);
    EXPECT_EQ(hooks.systemScript->instructionCount(), 8u);
    EXPECT_EQ(loader.slotCount().exposedCount, 5u);
    EXPECT_EQ(variables.slotCount(), 1004u);
    EXPECT_EQ(*loader.scriptList().name(1), "sub.src");
    EXPECT_EQ(loader.catalogue().keyMap()[1], 254);
    EXPECT_EQ(loader.findLabel("SYSTEM_START"), labelNumbers[0]);
    EXPECT_EQ(loader.labels().label(label("sub"))->instruction, 2u);

    // Global definitions at start-up; script 0's own when the system thread loaded it; script 1's not yet;
    // a scope that is neither never.
    EXPECT_EQ(variables.readInteger(1000, 0), 7);
    EXPECT_EQ(variables.find(12)->texts.at(0), "hi");
    EXPECT_EQ(variables.readInteger(1002, 0), 9);
    EXPECT_EQ(kindOf(variables, 1001), ValueKind::Undefined);
    EXPECT_EQ(kindOf(variables, 1003), ValueKind::Undefined);
}

TEST_F(LoaderTest, TheFirstFailureStopsStartUp) {
    struct Case {
        const char* missing;  // a file taken away
        std::vector<std::string> calls;
        bool slotsMade, globalsApplied;
    };
    const Case cases[] = {
        {"qvbin\\qve.qbn", {}, false, false},
        {"qvbin\\qvc.qbn", {"errors 16"}, false, false},
        {"qvbin\\qvt.qbn", {"errors 16", "commands 44"}, false, false},
        {"qvbin\\qvt_list.qbn", {"errors 16", "commands 44"}, true, false},
        {"qvbin\\qvv.qbn", {"errors 16", "commands 44"}, true, false},
        {"qvbin\\qvl.qbn", {"errors 16", "commands 44"}, true, true},
    };
    for (const Case& c : cases) {
        LoaderParts parts;
        parts.files.files = files.files;
        parts.files.files.erase(c.missing);
        EXPECT_FALSE(parts.loader.loadAll()) << c.missing;
        EXPECT_EQ(parts.hooks.calls, c.calls) << c.missing;
        EXPECT_EQ(parts.variables.slotCount() > 0, c.slotsMade) << c.missing;
        EXPECT_EQ(c.slotsMade && kindOf(parts.variables, 1000) == ValueKind::Integer, c.globalsApplied)
            << c.missing;
        ASSERT_EQ(parts.log.codes(), std::vector<int>{error_code::kFileMissing}) << c.missing;
        EXPECT_EQ(std::get<std::string>(parts.log.errors[0].args[0]), c.missing);
    }
}

TEST_F(LoaderTest, OtherStartUpFailures) {
    hooks.errorTextsOk = false;
    EXPECT_FALSE(loader.loadAll());
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"errors 16"});

    LoaderParts badDefinition;
    badDefinition.files.files = files.files;
    badDefinition.files.files["qvbin\\qvv.qbn"] = test::variableFile({{.number = 1000, .dims = {0}}});
    EXPECT_FALSE(badDefinition.loader.loadAll());
    EXPECT_EQ(badDefinition.log.codes(), std::vector<int>{101110});
    EXPECT_EQ(badDefinition.hooks.calls.size(), 2u);

    LoaderParts noSystemThread;
    noSystemThread.files.files = files.files;
    noSystemThread.hooks.systemThreadExists = false;
    EXPECT_FALSE(noSystemThread.loader.loadAll());
}

TEST_F(LoaderTest, DefinitionsMustNameASlotTheSlotCountFileAsksFor) {
    // 501 slots asked for: the variables still hold the 1000 system variables, but 800 is not a slot of the
    // game's.
    files.files["qvbin\\qvt.qbn"] = test::slotCountFile(500);
    files.files["qvbin\\qvv.qbn"] =
        test::variableFile({{.scope = 3, .number = 500}, {.scope = 3, .number = 800}});
    EXPECT_FALSE(loader.loadAll());
    ASSERT_EQ(log.codes(), std::vector<int>{900070});
    EXPECT_EQ(std::get<std::int64_t>(log.errors[0].args[0]), 800);
}

TEST_F(LoaderTest, AMissingStartLabelFailsStartUpWithItsName) {
    files.files["qvbin\\qvl.qbn"] = test::labelFile({{"START", 0}});
    EXPECT_FALSE(loader.loadAll());
    ASSERT_EQ(log.codes(), std::vector<int>{error_code::kUnknownLabel});
    EXPECT_EQ(std::get<std::string>(log.errors[0].args[0]), "SYSTEM_START");
    EXPECT_TRUE(log.errors[0].stop);
    EXPECT_EQ(hooks.systemScript, nullptr);
}

TEST_F(LoaderTest, AScriptIsLoadedOnceAndItsOwnDefinitionsAppliedThen) {
    ASSERT_TRUE(loader.loadAll());
    const ScriptImage& first = loader.loadScript(1);
    EXPECT_EQ(variables.readInteger(1001, 0), 8);
    variables.storeInteger(1001, 0, 100);
    const ScriptImage& again = loader.loadScript(1);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(&first, loader.loadedScript(1));
    EXPECT_EQ(variables.readInteger(1001, 0), 100);  // loading once means initialising once
    EXPECT_EQ(files.reads["qvbin\\qvt00001.qbn"], 1);
    EXPECT_EQ(first.instructionCount(), 3u);
    EXPECT_EQ(&loader.loadScript(0), hooks.systemScript);
    EXPECT_EQ(files.reads["qvbin\\qvt00000.qbn"], 1);
}

TEST_F(LoaderTest, AScriptThatCannotBeReadIsReportedOnceAndRunsNothing) {
    ASSERT_TRUE(loader.loadAll());
    files.files.erase("qvbin\\qvt00001.qbn");
    const ScriptImage& image = loader.loadScript(1);
    EXPECT_FALSE(image.loaded());
    EXPECT_EQ(image.instructionCount(), 0u);
    EXPECT_EQ(&loader.loadScript(1), &image);
    EXPECT_EQ(log.codes(), std::vector<int>{error_code::kFileMissing});
    EXPECT_EQ(files.reads["qvbin\\qvt00001.qbn"], 1);
    EXPECT_EQ(kindOf(variables, 1001), ValueKind::Undefined);  // its own definitions were not applied

    // A damaged file: reported as unreadable, also once.
    LoaderParts damaged;
    damaged.files.files = standardSet(labelNumbers, firstLabel);
    damaged.files.files["qvbin\\qvt00001.qbn"].resize(20);
    ASSERT_TRUE(damaged.loader.loadAll());
    EXPECT_EQ(damaged.loader.loadScript(1).instructionCount(), 0u);
    EXPECT_EQ(damaged.loader.loadScript(1).instructionCount(), 0u);
    EXPECT_EQ(damaged.log.codes(), std::vector<int>{error_code::kFileUnreadable});
    EXPECT_EQ(kindOf(damaged.variables, 1001), ValueKind::Undefined);
}

TEST_F(LoaderTest, RunningOutOfMemoryWhileLoadingIsReported) {
    // Start-up stops; the start script is treated as any script that cannot be read (its stop ends the
    // engine).
    for (const char* name : {"qvbin\\qvc.qbn", "qvbin\\qvl.qbn", "qvbin\\qvt00000.qbn"}) {
        LoaderParts parts;
        parts.files.files = files.files;
        parts.files.outOfMemoryOn = name;
        EXPECT_EQ(parts.loader.loadAll(), std::string_view(name) == "qvbin\\qvt00000.qbn") << name;
        ASSERT_EQ(parts.log.codes(), std::vector<int>{100010}) << name;
        EXPECT_TRUE(parts.log.errors[0].stop);
    }
    // A script loaded later: reported once, and it runs nothing.
    ASSERT_TRUE(loader.loadAll());
    files.outOfMemoryOn = "qvbin\\qvt00001.qbn";
    EXPECT_EQ(loader.loadScript(1).instructionCount(), 0u);
    EXPECT_EQ(loader.loadScript(1).instructionCount(), 0u);
    EXPECT_EQ(log.codes(), std::vector<int>{100010});
    EXPECT_FALSE(evaluator.loadMode());
}

TEST_F(LoaderTest, ANumberBeyondTheScriptListIsAMissingFile) {
    ASSERT_TRUE(loader.loadAll());
    for (std::uint32_t number : {2u, 65535u, 0xFFFFFFFFu}) {
        log.errors.clear();
        const ScriptImage& image = loader.loadScript(number);
        EXPECT_EQ(image.instructionCount(), 0u);
        ASSERT_EQ(log.codes(), std::vector<int>{error_code::kFileMissing});
        EXPECT_EQ(std::get<std::string>(log.errors[0].args[0]), compiledScriptFileName(number));
        EXPECT_EQ(loader.loadedScript(number), nullptr);
    }
}

TEST_F(LoaderTest, ConstantJumpAndCallLabelsAreResolvedAtLoadTime) {
    ASSERT_TRUE(loader.loadAll());
    const ScriptImage& image = *hooks.systemScript;
    const std::uint32_t sub = label("sub");
    ASSERT_NE(sub, 0u);

    // Jumps: a constant known label becomes a marked length; anything else is looked up when it runs.
    EXPECT_TRUE(arg(image, 0).jumpResolved());
    EXPECT_EQ(arg(image, 0).jumpLabel(), sub);
    EXPECT_FALSE(arg(image, 1).jumpResolved());  // a variable names the label
    EXPECT_EQ(arg(image, 1).length, 6u);
    EXPECT_FALSE(arg(image, 2).jumpResolved());  // no such label
    EXPECT_TRUE(image.arguments(image.instruction(6)).empty());
    EXPECT_EQ(arg(image, 7).jumpLabel(), 1u);  // a number the file already holds stays

    // Calls: the label number goes into the selector and extra bytes of the argument with id 0.
    EXPECT_EQ(arg(image, 3, 1).callLabel(), sub);
    EXPECT_EQ(arg(image, 3, 0).selector, 1);  // other arguments are left alone
    EXPECT_EQ(arg(image, 4).callLabel(), 0);  // a variable names the label: by name
    // Label number 0 cannot be told from "unresolved": it is looked up by name too.
    ASSERT_EQ(label(firstLabel), 0u);
    EXPECT_EQ(arg(image, 5).callLabel(), 0);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_FALSE(evaluator.loadMode());
}

TEST_F(LoaderTest, OnlyLabelNumbersThatFitAreKeptForCalls) {
    // 70,000 labels: a call to the last one cannot keep its number in 16 bits.
    std::vector<test::LabelSpec> labels = {{"SYSTEM_START"}};
    for (int i = 0; i < 70000; ++i) labels.push_back({std::string("x").append(std::to_string(i))});
    std::vector<std::uint32_t> numbers;
    files.files["qvbin\\qvl.qbn"] = test::labelFile(labels, &numbers);
    std::size_t high = 0, low = 0;  // the labels numbered highest and 1
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] > numbers[high]) high = i;
        if (numbers[i] == 1) low = i;
    }
    ASSERT_GT(numbers[high], 65535u);
    Bytes data;
    const test::ArgSpec far = test::expressionArg(data, 0, textLiteral(labels[high].name));
    const test::ArgSpec near = test::expressionArg(data, 0, textLiteral(labels[low].name));
    files.files["qvbin\\qvt00000.qbn"] = test::scriptFile(
        {{kCallCommand, {far}}, {kCallCommand, {near}}, {kJumpCommand, {far}}}, data, test::testKey());
    ASSERT_TRUE(loader.loadAll());
    const ScriptImage& image = *hooks.systemScript;
    EXPECT_EQ(arg(image, 0).callLabel(), 0);
    EXPECT_EQ(arg(image, 1).callLabel(), numbers[low]);
    EXPECT_EQ(arg(image, 2).jumpLabel(), numbers[high]);  // jumps have room for it
}

}  // namespace
}  // namespace qalen
