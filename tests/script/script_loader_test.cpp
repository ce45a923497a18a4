#include "script/script_loader.hpp"

#include <gtest/gtest.h>

#include "script/compiled_file_names.hpp"
#include "script/compiled_set_fixture.hpp"

// Tables of cases name only the fields that matter to each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace qalen {
namespace {

using testing::LoadErrorLog;

int unknownCommand(Engine&) {
    return -1;
}
int jumpCommand(Engine&) {
    return 0;
}

// Records what the loader asks of the rest of the engine, in order.
class RecordingHooks : public ScriptLoadHooks {
  public:
    explicit RecordingHooks(LoadErrorLog& log) : log_(log) {
        table.unknown = unknownCommand;
        table.slots[kJumpCommand] = jumpCommand;
    }
    bool loadErrorTexts() override {
        calls.push_back("errors");
        return errorTextsOk;
    }
    void commandDefinitionsLoaded(const CommandCatalogue& catalogue) override {
        calls.push_back(std::string("commands ").append(std::to_string(catalogue.commandCount())));
    }
    const CommandTable& commandTable() const override { return table; }
    bool createVariableSlots(std::uint64_t count) override {
        calls.push_back(std::string("slots ").append(std::to_string(count)));
        return true;
    }
    bool applyDefinition(const VariableDefinition& def) override {
        calls.push_back(std::string("define ").append(std::to_string(def.number)));
        if (def.number == failingDefinition) {
            log_.report(101110, {}, true);
            return false;
        }
        return true;
    }
    // A stand-in for the evaluator's load mode: the text of the last literal, unless a variable is read.
    bool constantText(ByteSpan expr, std::string& text) override {
        ByteReader in(expr);
        std::uint8_t op;
        std::uint16_t length;
        while (in.u8(op) && in.u16(length)) {
            auto operand = in.bytes(length);
            if (!operand) return false;
            if (op == 'H' || op == 'V' || op == 'v') return false;
            if (op == 'M' && length >= 2) text.assign(operand->begin() + 1, operand->end() - 1);
        }
        return true;
    }
    bool startSystemThread(const Label& label) override {
        calls.push_back("system " + label.name);
        if (!loader) return false;
        systemScript = &loader->loadScript(label.script);
        return systemThreadExists;
    }

    CommandTable table;
    std::vector<std::string> calls;
    bool errorTextsOk = true;
    bool systemThreadExists = true;
    int failingDefinition = -1;
    ScriptLoader* loader = nullptr;
    const ScriptImage* systemScript = nullptr;

  private:
    LoadErrorLog& log_;
};

// Two scripts: script 0 starts at SYSTEM_START and jumps and calls into script 1.
struct LoaderTest : ::testing::Test {
    LoadErrorLog log;
    testing::FileMapSource files{log};
    RecordingHooks hooks{log};
    ScriptLoader loader{files, log, hooks, testing::testKey()};
    std::vector<std::uint32_t> labelNumbers;  // of the labels below, in the order given
    std::string firstLabel;                   // the name of label number 0

    LoaderTest() {
        hooks.loader = &loader;
        files.files["qvbin\\qvc.qbn"] = testing::catalogueFile(testing::standardCommands());
        files.files["qvbin\\qvt.qbn"] = testing::slotCountFile(1003, 5);
        files.files["qvbin\\qvt_list.qbn"] = testing::scriptListFile({{0, "main.src"}, {1, "sub.src"}});
        files.files["qvbin\\qvv.qbn"] = testing::variableFile({{.scope = 1, .number = 1000},
                                                               {.scope = 2, .owner = 1, .number = 1001},
                                                               {.scope = 3, .number = 12, .kind = 3},
                                                               {.scope = 2, .owner = 0, .number = 1002},
                                                               {.scope = 4, .number = 1003}});
        // Label 0 of the sorted table is never pre-resolved for a call; padding makes sure "sub" is not it.
        const std::vector<testing::LabelSpec> labels = {
            {"SYSTEM_START", 0, 0, 0, 0}, {"sub", 2, 1, 1, 0}, {"pad1"}, {"pad2"}, {"pad3"}};
        files.files["qvbin\\qvl.qbn"] = testing::labelFile(labels, &labelNumbers);
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (labelNumbers[i] == 0) firstLabel = labels[i].name;

        Bytes data;
        const testing::ArgSpec constantJump = testing::expressionArg(data, 0, testing::textLiteral("sub"));
        const testing::ArgSpec variableJump = testing::expressionArg(data, 0, testing::variableValue(1000));
        const testing::ArgSpec unknownJump = testing::expressionArg(data, 0, testing::textLiteral("nowhere"));
        testing::ArgSpec callLabel = testing::expressionArg(data, 0, testing::textLiteral("sub"));
        callLabel.selector = 0x34;  // whatever the file holds there is replaced
        callLabel.extra = 0x12;
        const testing::ArgSpec callParam = testing::expressionArg(data, 1, {'B', 1, 0, 7});
        testing::ArgSpec variableCall = testing::expressionArg(data, 0, testing::variableValue(1000));
        variableCall.selector = 9;
        const testing::ArgSpec startCall = testing::expressionArg(data, 0, testing::textLiteral(firstLabel));
        files.files["qvbin\\qvt00000.qbn"] =
            testing::scriptFile({{kJumpCommand, {constantJump}},
                                 {kJumpCommand, {variableJump}},
                                 {kJumpCommand, {unknownJump}},
                                 {kCallCommand, {callParam, callLabel}},
                                 {kCallCommand, {variableCall}},
                                 {kCallCommand, {startCall}},
                                 {kJumpCommand, {}},
                                 {kJumpCommand, {{.length = kResolvedJumpBase + 1}}}},
                                data, testing::testKey());
        files.files["qvbin\\qvt00001.qbn"] =
            testing::scriptFile({{0, {}}, {0, {}}, {0, {}}}, {}, testing::testKey());
    }
    std::uint32_t label(const char* name) { return static_cast<std::uint32_t>(loader.findLabel(name)); }
    const ArgumentRecord& arg(const ScriptImage& image, std::uint32_t instruction, std::size_t position = 0) {
        return image.arguments(image.instruction(instruction))[position];
    }
};

TEST_F(LoaderTest, StartUpReadsEveryFileInOrderAndStartsTheSystemThread) {
    ASSERT_TRUE(loader.loadAll()) << log.codes().size();
    EXPECT_TRUE(log.errors.empty());
    const std::vector<std::string> expected = {"errors",      "commands 44", "slots 1004",
                                               "define 1000", "define 12",   "system SYSTEM_START",
                                               "define 1002"};
    EXPECT_EQ(hooks.calls, expected);
    ASSERT_NE(hooks.systemScript, nullptr);
    EXPECT_EQ(hooks.systemScript->number(), 0u);
    EXPECT_EQ(hooks.systemScript->instructionCount(), 8u);
    EXPECT_EQ(loader.slotCount().exposedCount, 5u);
    EXPECT_EQ(*loader.scriptList().name(1), "sub.src");
    EXPECT_EQ(loader.catalogue().keyMap()[1], 254);
    EXPECT_EQ(loader.findLabel("SYSTEM_START"), labelNumbers[0]);
    EXPECT_EQ(loader.labels().label(label("sub"))->instruction, 2u);
}

TEST_F(LoaderTest, TheFirstFailureStopsStartUp) {
    struct Case {
        const char* missing;  // a file taken away
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"qvbin\\qvc.qbn", {"errors"}},
        {"qvbin\\qvt.qbn", {"errors", "commands 44"}},
        {"qvbin\\qvt_list.qbn", {"errors", "commands 44", "slots 1004"}},
        {"qvbin\\qvv.qbn", {"errors", "commands 44", "slots 1004"}},
        {"qvbin\\qvl.qbn", {"errors", "commands 44", "slots 1004", "define 1000", "define 12"}},
    };
    for (const Case& c : cases) {
        LoadErrorLog caseLog;
        testing::FileMapSource caseFiles{caseLog};
        caseFiles.files = files.files;
        caseFiles.files.erase(c.missing);
        RecordingHooks caseHooks{caseLog};
        ScriptLoader caseLoader{caseFiles, caseLog, caseHooks, testing::testKey()};
        EXPECT_FALSE(caseLoader.loadAll()) << c.missing;
        EXPECT_EQ(caseHooks.calls, c.calls) << c.missing;
        ASSERT_EQ(caseLog.codes(), std::vector<int>{load_error::kFileMissing}) << c.missing;
        EXPECT_EQ(std::get<std::string>(caseLog.errors[0].args[0]), c.missing);
    }
}

TEST_F(LoaderTest, OtherStartUpFailures) {
    hooks.errorTextsOk = false;
    EXPECT_FALSE(loader.loadAll());
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"errors"});

    hooks.errorTextsOk = true;
    hooks.calls.clear();
    hooks.failingDefinition = 1000;
    EXPECT_FALSE(loader.loadAll());
    EXPECT_EQ(hooks.calls.back(), "define 1000");

    hooks.failingDefinition = -1;
    hooks.systemThreadExists = false;
    EXPECT_FALSE(loader.loadAll());
}

TEST_F(LoaderTest, AMissingStartLabelFailsStartUpWithItsName) {
    files.files["qvbin\\qvl.qbn"] = testing::labelFile({{"START", 0}});
    EXPECT_FALSE(loader.loadAll());
    ASSERT_EQ(log.codes(), std::vector<int>{load_error::kUnknownLabel});
    EXPECT_EQ(std::get<std::string>(log.errors[0].args[0]), "SYSTEM_START");
    EXPECT_TRUE(log.errors[0].stop);
    EXPECT_EQ(hooks.systemScript, nullptr);
}

TEST_F(LoaderTest, AScriptIsLoadedOnceAndItsOwnDefinitionsAppliedThen) {
    ASSERT_TRUE(loader.loadAll());
    hooks.calls.clear();
    const ScriptImage& first = loader.loadScript(1);
    const ScriptImage& again = loader.loadScript(1);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(&first, loader.loadedScript(1));
    EXPECT_EQ(files.reads["qvbin\\qvt00001.qbn"], 1);
    EXPECT_EQ(first.instructionCount(), 3u);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"define 1001"});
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
    EXPECT_EQ(log.codes(), std::vector<int>{load_error::kFileMissing});
    EXPECT_EQ(files.reads["qvbin\\qvt00001.qbn"], 1);

    // A damaged file: reported as unreadable, also once.
    files.files["qvbin\\qvt00001.qbn"].resize(20);
    LoadErrorLog otherLog;
    testing::FileMapSource otherFiles{otherLog};
    otherFiles.files = files.files;
    RecordingHooks otherHooks{otherLog};
    ScriptLoader other{otherFiles, otherLog, otherHooks, testing::testKey()};
    otherHooks.loader = &other;
    ASSERT_TRUE(other.loadAll());
    EXPECT_EQ(other.loadScript(1).instructionCount(), 0u);
    EXPECT_EQ(other.loadScript(1).instructionCount(), 0u);
    EXPECT_EQ(otherLog.codes(), std::vector<int>{load_error::kFileUnreadable});
    EXPECT_EQ(otherHooks.calls.back(), "define 1002");  // script 1's own definitions were not applied
}

TEST_F(LoaderTest, ANumberBeyondTheScriptListIsAMissingFile) {
    ASSERT_TRUE(loader.loadAll());
    for (std::uint32_t number : {2u, 65535u, 0xFFFFFFFFu}) {
        log.errors.clear();
        const ScriptImage& image = loader.loadScript(number);
        EXPECT_EQ(image.instructionCount(), 0u);
        ASSERT_EQ(log.codes(), std::vector<int>{load_error::kFileMissing});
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
    ASSERT_EQ(label(firstLabel.c_str()), 0u);
    EXPECT_EQ(arg(image, 5).callLabel(), 0);
}

TEST_F(LoaderTest, OnlyLabelNumbersThatFitAreKeptForCalls) {
    // 70,000 labels: a call to the last one cannot keep its number in 16 bits.
    std::vector<testing::LabelSpec> labels = {{"SYSTEM_START"}};
    for (int i = 0; i < 70000; ++i) labels.push_back({std::string("x").append(std::to_string(i))});
    std::vector<std::uint32_t> numbers;
    files.files["qvbin\\qvl.qbn"] = testing::labelFile(labels, &numbers);
    std::size_t high = 0, low = 0;  // the labels numbered highest and 1
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] > numbers[high]) high = i;
        if (numbers[i] == 1) low = i;
    }
    ASSERT_GT(numbers[high], 65535u);
    Bytes data;
    const testing::ArgSpec far = testing::expressionArg(data, 0, testing::textLiteral(labels[high].name));
    const testing::ArgSpec near = testing::expressionArg(data, 0, testing::textLiteral(labels[low].name));
    files.files["qvbin\\qvt00000.qbn"] = testing::scriptFile(
        {{kCallCommand, {far}}, {kCallCommand, {near}}, {kJumpCommand, {far}}}, data, testing::testKey());
    ASSERT_TRUE(loader.loadAll());
    const ScriptImage& image = *hooks.systemScript;
    EXPECT_EQ(arg(image, 0).callLabel(), 0);
    EXPECT_EQ(arg(image, 1).callLabel(), numbers[low]);
    EXPECT_EQ(arg(image, 2).jumpLabel(), numbers[high]);  // jumps have room for it
}

}  // namespace
}  // namespace qalen
