// Scripts written in qvasm's source language, assembled in memory and run by a script machine on the fake
// host of machine_fixture.hpp: the whole compiled set (catalogue, error texts, variables, labels, scripts) is
// the one qvasm writes, so the commands see the names, value types and check kinds a game's compiler gives
// them.
//
// Checks name variables by number (declare them with `@NUMBER`) and compare texts in UTF-8. Errors can be
// compared by number and stop flag, and by their text as the engine composes it from the set's error texts:
// without the location header (errorTexts), or as shown, header included (MachineRig::composedTexts).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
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
#include "script/machine_fixture.hpp"

namespace qalen::test {

using ScriptValue = std::variant<std::int64_t, double, std::string>;

struct VariableCheck {
    std::uint32_t number;
    std::int64_t element;
    ScriptValue expected;  // a text in UTF-8
};

class AssembledScriptRig : public MachineRig {
  public:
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

  private:
    qvasm::Assembly assembly_;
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
