// A set written by the assembler loads: every file of it is read, its scripts become threaded code with the
// assembler's command catalogue, and constant labels are resolved.
#include <gtest/gtest.h>

#include "qvasm/qvasm.hpp"
#include "script/compiled_set_fixture.hpp"

namespace qalen {
namespace {

constexpr const char* kSource = R"(var int counter = 5
var text name = "ADD"
script "main.src"
SYSTEM_START:
    counter = counter + 1
    call ADD(1, 2)
    call [name](3)
    goto SYSTEM_START
ADD:
    return $53[1] + $53[2]
script "worker.src"
local int steps = 3
WORKER:
    wait frames=1
    goto [name + "X"]
    goto WORKER
)";

struct QvasmSetLoadTest : ::testing::Test, test::LoaderParts {
    qvasm::Assembly assembly = qvasm::assembleToMemory(kSource);
    QvasmSetLoadTest() {
        for (const auto& [name, bytes] : assembly.files) files.files[name] = bytes;
    }
    const ScriptImage& system() { return *hooks.systemScript; }
    const ArgumentRecord& arg(const ScriptImage& image, std::uint32_t instruction, std::size_t position = 0) {
        return image.arguments(image.instruction(instruction))[position];
    }
    // The number of the variable the assembler gave this initial integer value.
    std::uint32_t variableWithValue(std::int64_t value) {
        for (const VariableDefinition& def : loader.definitions().all())
            if (def.kind == ValueKind::Integer && def.integerValue == value) return def.number;
        return 0;
    }
};

TEST_F(QvasmSetLoadTest, LoadsAndResolvesConstantLabels) {
    ASSERT_TRUE(assembly.ok) << assembly.errorText();
    ASSERT_TRUE(loader.loadAll()) << log.codes().size();
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(hooks.calls.front().rfind("errors ", 0), 0u);
    EXPECT_EQ(loader.scriptList().count(), 2u);
    EXPECT_EQ(*loader.scriptList().name(1), "worker.src");

    const ScriptImage& main = system();
    ASSERT_EQ(main.number(), 0u);
    ASSERT_EQ(main.instructionCount(), 5u);
    for (std::uint32_t i = 0; i < main.instructionCount(); ++i) {
        const Instruction& ins = main.instruction(i);
        ASSERT_NE(ins.definition, nullptr) << i;
        for (const ArgumentRecord& a : main.arguments(ins)) EXPECT_NE(a.definition, nullptr) << i;
    }
    EXPECT_EQ(main.instruction(1).command, kCallCommand);
    EXPECT_EQ(main.instruction(1).definition->name, "+");
    EXPECT_EQ(main.instruction(3).definition->name, "*");
    EXPECT_EQ(main.line(0), 5u);
    EXPECT_EQ(main.line(3), 8u);

    const auto add = static_cast<std::uint32_t>(loader.findLabel("ADD"));
    const auto start = static_cast<std::uint32_t>(loader.findLabel("SYSTEM_START"));
    EXPECT_EQ(loader.labels().label(add)->instruction, 4u);
    EXPECT_EQ(arg(main, 1).callLabel(), add);  // 0 when ADD is label 0: looked up by name then
    EXPECT_EQ(arg(main, 2).callLabel(), 0);    // named by a variable
    EXPECT_TRUE(arg(main, 3).jumpResolved());
    EXPECT_EQ(arg(main, 3).jumpLabel(), start);

    // The counter's initial value came from the global definitions; the worker's own variable waits for its
    // script.
    EXPECT_EQ(variables.readInteger(variableWithValue(5), 0), 5);
    const std::uint32_t steps = variableWithValue(3);
    ASSERT_NE(steps, 0u);
    EXPECT_EQ(variables.find(steps)->kind, ValueKind::Undefined);
    const ScriptImage& worker = loader.loadScript(1);
    EXPECT_EQ(variables.readInteger(steps, 0), 3);
    ASSERT_EQ(worker.instructionCount(), 3u);
    EXPECT_FALSE(arg(worker, 1).jumpResolved());
    EXPECT_EQ(arg(worker, 2).jumpLabel(), static_cast<std::uint32_t>(loader.findLabel("WORKER")));
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(QvasmSetLoadTest, ASetMadeWithAnotherKeyDoesNotLoadAsThisOne) {
    qvasm::AssemblyOptions options;
    options.keys.scriptKeyText = "ANOTHERKEY";
    const qvasm::Assembly other = qvasm::assembleToMemory(kSource, options);
    ASSERT_TRUE(other.ok) << other.errorText();
    files.files["qvbin\\qvt00000.qbn"] = other.files.at("qvbin\\qvt00000.qbn");
    loader.loadAll();
    // Descrambled with the wrong key the script is garbage: it is refused, or its instructions differ.
    const ScriptImage* main = loader.loadedScript(0);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(!main->loaded() || main->instruction(0).command != 53);
}

}  // namespace
}  // namespace qalen
