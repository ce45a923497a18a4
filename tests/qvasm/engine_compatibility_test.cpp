// What qvasm writes is what the engine's readers take: the configuration, the variable definitions and the
// expressions of an assembled set, read by the engine's own code.
#include <gtest/gtest.h>

#include "core/engine_config.hpp"
#include "qvasm/qvasm.hpp"
#include "script/evaluator.hpp"
#include "script/expression.hpp"
#include "script/script_test_support.hpp"
#include "script/variable_definitions.hpp"
#include "script/variables.hpp"

namespace qalen::qvasm {
namespace {

constexpr const char* kSource = R"(config width 320
config height 240
config title "Compatible"
config frame_thread 0
var int n = 40
var double half[3] = 0.5
var text greeting[2][2] = "hi" + " " + str(2 + 3)
script "c.src"
SYSTEM_START:
    n = n + 2 * (3 - 1) - -1
    n = (n > 41) + (half[1] < 1.0) * 10 + (n % 7) * 100
    n = num("0x1F") + num("12") * 2
    greeting[1, 0] = greeting[0, 1] + "!"
    half[2] = half[0] * 3 / 4
)";

class QvasmEngineCompatibility : public ::testing::Test {
  protected:
    void SetUp() override {
        assembly = assembleToMemory(kSource);
        ASSERT_TRUE(assembly.ok) << assembly.errorText();
        vars.createSlots(assembly.set.slots.highestVariable);
        auto defs = VariableDefinitions::parse(assembly.files.at("qvbin\\qvv.qbn"), vars.slotCount(), errors);
        ASSERT_TRUE(defs.has_value());
        ASSERT_TRUE(defs->apply(vars, eval, -1));
        ASSERT_TRUE(errors.errors.empty());
    }

    // Evaluates the value of assignment `index` (its second argument) with the engine's evaluator.
    CompiledExpression value(std::size_t index) {
        const ScriptFile& s = assembly.set.scripts.at(0);
        const ArgRecord& r = s.instructions.at(index).args.at(1);
        return CompiledExpression::decode(ByteSpan(s.expressionData).subspan(r.offset, r.length));
    }
    std::uint8_t selector(std::size_t index) {
        return assembly.set.scripts.at(0).instructions.at(index).args.at(1).selector;
    }

    Assembly assembly;
    test::RecordingErrors errors;
    Variables vars{errors};
    Evaluator eval{vars, errors};
};

TEST_F(QvasmEngineCompatibility, ConfigurationReads) {
    EngineConfig config;
    ASSERT_EQ(loadEngineConfiguration(assembly.files.at("qvbin\\qvcfg.qbn"), 1920, 1080, config, errors), 0);
    EXPECT_EQ(config.screenWidth, 320);
    EXPECT_EQ(config.screenHeight, 240);
    EXPECT_EQ(config.title, "Compatible");
    EXPECT_EQ(config.imageFormatOrder[0], 1);
    EXPECT_EQ(config.sound, 1);
}

TEST_F(QvasmEngineCompatibility, DefinitionsApply) {
    EXPECT_EQ(vars.readInteger(1000, 0), 40);
    EXPECT_EQ(vars.readDouble(1001, 2), 0.5);
    EXPECT_EQ(vars.readText(1002, 3), "hi 5");
    // System variables carry the kinds and sizes the engine gives meaning to.
    EXPECT_EQ(vars.find(53)->kind, ValueKind::Integer);
    EXPECT_EQ(vars.find(53)->elementCount, 17);
    EXPECT_EQ(vars.find(10)->kind, ValueKind::Double);
    EXPECT_EQ(vars.find(122)->kind, ValueKind::Text);
}

TEST_F(QvasmEngineCompatibility, ExpressionsEvaluate) {
    EXPECT_EQ(eval.evalNumeric(selector(0), value(0)), 40 + 4 + 1);
    // A double in the expression makes all of it floating arithmetic, where % keeps its left operand.
    EXPECT_EQ(eval.evalNumeric(selector(1), value(1)), 0 + 10 + 40 * 100);
    EXPECT_EQ(eval.evalNumeric(selector(2), value(2)), 31 + 24);
    std::string text;
    eval.evalTextBySelector(selector(3), text, value(3));
    EXPECT_EQ(text, "hi 5!");
    EXPECT_EQ(eval.evalNumericAsDouble(selector(4), value(4)), 0.375);
    EXPECT_TRUE(errors.errors.empty());
}

}  // namespace
}  // namespace qalen::qvasm
