// The one rig for script behaviour: a script machine on the fake host (fake_script_host.hpp) runs a set
// written in qvasm's source language and assembled in memory. The whole compiled set (catalogue, error
// texts, variables, labels, scripts) is the one qvasm writes, so the commands see the names, value types and
// check kinds a game's compiler gives them.
//
// - Tables of AssembledCase rows, run by runAssembledCases, are the usual form: variables by number (declare
//   them with `@NUMBER`, texts compared in UTF-8), errors by number, stop flag and text (as composed from the
//   set's error texts, with or without the location header), message boxes, frames; hooks damage the files
//   between assembling and loading, install command handlers and provide services before loading, or look at
//   the machine after the frames.
// - AssembledScriptRig (AssembledScriptFixture as a fixture) for tests that drive the machine step by step;
//   loadPrograms runs programs written instruction by instruction with the tests' own encoder
//   (compiled_set_fixture.hpp) for records no source gives.
// - CommandFixture for a command's plain function on the rig's variables, evaluator and host.
// Whole games run through runHeadless (tests/support/run_headless.hpp).
#pragma once

#include <gtest/gtest.h>

// Tables of cases name only the fields that matter.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/cp932.hpp"
#include "base/error_reporter.hpp"
#include "base/message_sink.hpp"
#include "qvasm/qvasm.hpp"
#include "script/builtin_system_variables.hpp"
#include "script/compiled_set_fixture.hpp"
#include "script/evaluator.hpp"
#include "script/fake_script_host.hpp"
#include "script/script_machine.hpp"
#include "script/script_test_support.hpp"
#include "script/thread_walk.hpp"
#include "script/variables.hpp"
#include "support/recording_message_sink.hpp"

namespace qalen::test {

using ScriptValue = std::variant<std::int64_t, double, std::string>;

struct VariableCheck {
    std::uint32_t number;
    std::int64_t element;
    ScriptValue expected;  // a text in UTF-8
};

// An error log that also stops the fake engine on a stop report, as the engine's reporter does, and hands
// every report to the engine's reporter to compose its text.
class StoppingErrors : public RecordingErrors {
  public:
    using RecordingErrors::report;
    void report(int code, const std::vector<ErrorArg>& args, bool stop) override {
        RecordingErrors::report(code, args, stop);
        if (host) host->errorStop = stop;
        if (composer) composer->report(code, args, stop);
    }
    void reportWithoutLocation(int code, const std::vector<ErrorArg>& args, bool stop) override {
        RecordingErrors::report(code, args, stop);
        if (host) host->errorStop = stop;
        if (composer) composer->reportWithoutLocation(code, args, stop);
    }
    FakeScriptHost* host = nullptr;
    EngineErrorReporter* composer = nullptr;
};

class AssembledScriptRig : public SystemVariableContext {
  public:
    AssembledScriptRig();
    AssembledScriptRig(const AssembledScriptRig&) = delete;
    AssembledScriptRig& operator=(const AssembledScriptRig&) = delete;

    // Assembles a whole source and loads the set (which starts "SYSTEM" at SYSTEM_START). False after a
    // test failure that says why.
    bool loadSource(const std::string& source) { return assemble(source) && loadAssembled(); }
    // The same in two steps, so a test can damage the files in between.
    bool assemble(const std::string& source) {
        assembly_ = qvasm::assembleToMemory(source);
        if (!assembly_.ok) ADD_FAILURE() << assembly_.errorText();
        return assembly_.ok;
    }
    bool loadAssembled() {
        for (const auto& [name, bytes] : assembly_.files) files.files[name] = bytes;
        return machine.loadAll();
    }
    // Loads the source and runs one frame.
    bool runSource(const std::string& source) {
        if (!loadSource(source)) return false;
        frame();
        return true;
    }
    qvasm::Assembly& assembly() { return assembly_; }

    // A variable element read by the kind of the expected value (texts by the variable's kind).
    ScriptValue valueOf(const VariableCheck& c) {
        const VariableRecord* record = machine.variables.find(c.number);
        if (record && record->kind == ValueKind::Text)
            return cp932::toUtf8(machine.variables.readText(c.number, c.element));
        if (std::holds_alternative<double>(c.expected))
            return machine.variables.readDouble(c.number, c.element);
        if (std::holds_alternative<std::string>(c.expected))
            return cp932::toUtf8(machine.variables.readText(c.number, c.element));
        return machine.variables.readInteger(c.number, c.element);
    }
    void expectValues(const std::vector<VariableCheck>& checks) {
        for (const VariableCheck& check : checks)
            EXPECT_EQ(valueOf(check), check.expected) << check.number << "[" << check.element << "]";
    }

    // The texts of the message boxes shown, in UTF-8.
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const std::string& m : host.messages) out.push_back(cp932::toUtf8(m.substr(m.find('|') + 1)));
        return out;
    }

    // Every recorded error as the engine composes its text from the set's error texts, in UTF-8.
    std::vector<std::string> errorTexts() const {
        struct Sink : MessageSink {
            void numberedError(const ReportedError& e) override { texts.push_back(cp932::toUtf8(e.text)); }
            void message(const ShownMessage&) override {}
            std::vector<std::string> texts;
        } sink;
        std::uint8_t stop = 0;
        EngineErrorReporter composer(sink, stop);
        if (auto it = assembly_.files.find("qvbin\\qve.qbn"); it != assembly_.files.end())
            composer.loadErrorTexts(it->second);
        for (const RecordedError& e : errors.errors) composer.reportWithoutLocation(e.code, e.args, e.stop);
        return sink.texts;
    }
    // Whether every recorded error carried the stop flag.
    bool allErrorsStop() const {
        for (const RecordedError& e : errors.errors)
            if (!e.stop) return false;
        return true;
    }

    // Builds the set from programs written instruction by instruction (script n = programs[n]) with the
    // tests' own encoder and the command definitions in `commands`, and loads it; the variables
    // 1000..1019 are integers, 1100.. doubles, 1200.. texts, 1300 a 4x3 integer array.
    bool loadPrograms(std::vector<ProgramBuilder> programs);
    // Runs passes as the frame cycle does: each pass counted, repeated while a rerun is requested.
    void frame();
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    std::int64_t integer(std::uint32_t number, std::int64_t element = 0) {
        return machine.variables.readInteger(number, element);
    }
    std::string textOf(std::uint32_t number, std::int64_t element = 0) {
        return std::string(machine.variables.readText(number, element));
    }
    double real(std::uint32_t number, std::int64_t element = 0) {
        return machine.variables.readDouble(number, element);
    }
    ObjectNode* thread(std::string_view path) { return machine.threads.find_node(path, false); }

    // SystemVariableContext
    platform::LocalDateTime localTime() override { return {}; }
    platform::LocalDateTime startTime() override { return {}; }
    std::uint32_t timeGetTime() override { return host.timeGetTime(); }
    std::int64_t scriptTimer(int) override { return 0; }
    std::int64_t osVersionCode() override { return 90; }
    std::uint64_t frameCount() override { return frameNumber; }
    std::uint64_t threadPassCount() override { return host.passes; }
    std::int64_t scriptListValue() override { return 0; }
    std::span<const std::string> arguments() override { return {}; }
    int argumentCount() override { return 0; }
    CallValues* callParameters() override { return machine.callParameters(); }
    const CallValues* returnValues() override { return machine.returnValues(); }
    ThreadParameters* threadParameters() override { return machine.threadParameters(); }
    std::int64_t innermostLoopCounter() override { return machine.innermostLoopCounter(); }

    // The texts of the errors reported so far, as the engine composes them (location header and the game's
    // error texts included), in UTF-8.
    std::vector<std::string> composedTexts() const;

    FakeScriptHost host;
    StoppingErrors errors;
    FileMapSource files{errors};
    // Composes every report with the set's own error texts, which the machine installs at start-up. (Reports
    // made by the composer itself, about a damaged error-text file, reach only `composed`.)
    ::qalen::testing::RecordingMessageSink composed;
    std::uint8_t composedStop = 0;
    EngineErrorReporter composer{composed, composedStop};
    ScriptMachine machine{host, errors, files, testKey(), &composer};
    std::uint64_t frameNumber = 0;
    std::vector<CommandSpec> commands = machineCommands();

  private:
    qvasm::Assembly assembly_;
};

// The rig as a test fixture.
class AssembledScriptFixture : public ::testing::Test, public AssembledScriptRig {};

// The CP932 bytes of a text written in UTF-8.
inline std::string cp(std::string_view utf8) {
    return cp932::fromUtf8(utf8).value();
}

// The rig for the tests of a command's plain function: the machine's variables (slots up to 1099, no set
// loaded), its evaluator, error log and host (message boxes as "caption|text"), and arrays made from lists
// of values.
class CommandFixture : public AssembledScriptFixture {
  protected:
    void SetUp() override { machine.variables.createSlots(1099); }

    // One-dimensional arrays with the given elements.
    void ints(std::uint32_t number, std::initializer_list<std::int64_t> values) {
        ASSERT_TRUE(vars.defineInteger(number, 1, Dimensions{static_cast<std::uint32_t>(values.size())}, 0));
        std::int64_t e = 0;
        for (std::int64_t v : values) vars.storeInteger(number, e++, v);
    }
    void doubles(std::uint32_t number, std::initializer_list<double> values) {
        ASSERT_TRUE(vars.defineDouble(number, 1, Dimensions{static_cast<std::uint32_t>(values.size())}, 0.0));
        std::int64_t e = 0;
        for (double v : values) vars.storeDouble(number, e++, v);
    }
    void texts(std::uint32_t number, std::initializer_list<std::string> values) {
        ASSERT_TRUE(vars.defineText(number, 1, Dimensions{static_cast<std::uint32_t>(values.size())}, ""));
        std::int64_t e = 0;
        for (const std::string& v : values) vars.storeText(number, e++, v);
    }

    std::vector<std::int64_t> intsOf(std::uint32_t number) const { return vars.find(number)->integers; }
    std::vector<double> doublesOf(std::uint32_t number) const { return vars.find(number)->doubles; }
    std::vector<std::string> textsOf(std::uint32_t number) const { return vars.find(number)->texts; }

    Variables& vars = machine.variables;
    Evaluator& eval = machine.evaluator;
};

// The location header the engine puts before the text of an error reported while a script runs.
inline std::string locatedText(const std::string& file, int line, const std::string& text) {
    return "[対象ファイル]\n" + file + "\n\n[場所]\n" + std::to_string(line) + " 行目\n\n[内容]\n\n" + text;
}

struct ExpectedError {
    int code;
    // As composed from the set's error texts, UTF-8; not compared when absent.
    std::optional<std::string> text = std::nullopt;
    // When set, the text is compared as shown, with the location header of this line of the case's body
    // (1: its first line); otherwise without the header.
    int bodyLine = 0;
    bool stop = true;
};

// One script run: `body` holds SYSTEM_START's statements in "main.src", then any labels and further scripts.
// Positional fields keep their order; the later ones are for the cases that need them.
struct AssembledCase {
    const char* what;
    std::string body;
    std::vector<VariableCheck> checks = {};
    std::vector<ExpectedError> errors = {};  // in order; any other error fails the case
    std::vector<std::string> messages = {};  // every message box text shown, UTF-8
    int frames = 1;
    std::function<void(AssembledScriptRig&)> beforeFirstFrame = {};
    // Runs between assembling and loading: damages the files (`assembly().files`), installs command handlers
    // (`machine.commands.slots[id] = handler`) and provides services (`machine.services.provide(x)`).
    std::function<void(AssembledScriptRig&)> beforeLoading = {};
    bool loads = true;  // false: the set fails to load and no frame runs
    // When given: every error exactly as shown, header included (also those the error-text loader reports
    // about a damaged error-text file), each with the stop flag.
    std::optional<std::vector<std::string>> shownTexts = std::nullopt;
    std::function<void(AssembledScriptRig&)> afterFrames = {};  // checks of what the variables cannot show
};

// What every case of a table shares: the declarations before the script, statements after every body.
struct AssembledScript {
    std::string_view declarations;
    std::string_view afterBody = "";

    std::string sourceOf(const std::string& body) const {
        return std::string(declarations).append(kScriptStart).append(body).append(afterBody);
    }
    // The source line of line `bodyLine` of a body.
    int lineOf(int bodyLine) const {
        const std::string before = std::string(declarations).append(kScriptStart);
        return static_cast<int>(std::count(before.begin(), before.end(), '\n')) + bodyLine;
    }
    static constexpr std::string_view kScriptStart = "script \"main.src\"\nSYSTEM_START:\n";
};

// Runs one case on a fresh machine and checks the variables, the errors (number, stop flag, text), the
// message boxes and whether the engine stops (an error with the stop flag stops it).
inline void runAssembledCase(const AssembledScript& script, const AssembledCase& c) {
    SCOPED_TRACE(c.what);
    auto rig = std::make_unique<AssembledScriptRig>();
    ASSERT_TRUE(rig->assemble(script.sourceOf(c.body)));
    if (c.beforeLoading) c.beforeLoading(*rig);
    EXPECT_EQ(rig->loadAssembled(), c.loads);
    if (c.loads) {
        if (c.beforeFirstFrame) c.beforeFirstFrame(*rig);
        rig->frames(c.frames);
    }
    rig->expectValues(c.checks);

    std::vector<int> codes;
    bool stops = false;
    for (const ExpectedError& e : c.errors) {
        codes.push_back(e.code);
        stops = stops || e.stop;
    }
    EXPECT_EQ(rig->errors.codes(), codes);
    if (rig->errors.errors.size() == c.errors.size()) {
        const std::vector<std::string> plain = rig->errorTexts();
        const std::vector<std::string> shown = rig->composedTexts();
        const bool located = std::any_of(c.errors.begin(), c.errors.end(),
                                         [](const ExpectedError& e) { return e.bodyLine != 0; });
        if (located) {
            EXPECT_EQ(shown.size(), c.errors.size()) << "every error shown once";
        }
        for (std::size_t i = 0; i < c.errors.size(); ++i) {
            const ExpectedError& e = c.errors[i];
            EXPECT_EQ(rig->errors.errors[i].stop, e.stop) << e.code;
            if (!e.text) continue;
            if (e.bodyLine == 0) {
                EXPECT_EQ(plain.at(i), *e.text);
            } else if (i < shown.size()) {
                EXPECT_EQ(shown[i], locatedText("main.src", script.lineOf(e.bodyLine), *e.text));
            } else {
                ADD_FAILURE() << "error " << e.code << " was not shown";
            }
        }
    }
    if (c.shownTexts) {
        EXPECT_EQ(rig->composedTexts(), *c.shownTexts);
        for (const ReportedError& e : rig->composed.errors) EXPECT_TRUE(e.stop) << e.code;
    }
    EXPECT_EQ(rig->messageTexts(), c.messages);
    if (c.loads) {
        EXPECT_EQ(rig->host.quitting(), stops);
    }
    if (c.afterFrames) c.afterFrames(*rig);
}

inline void runAssembledCases(const AssembledScript& script, const std::vector<AssembledCase>& cases) {
    for (const AssembledCase& c : cases) runAssembledCase(script, c);
}
inline void runAssembledCases(std::string_view declarations, const std::vector<AssembledCase>& cases) {
    runAssembledCases(AssembledScript{declarations}, cases);
}

}  // namespace qalen::test
