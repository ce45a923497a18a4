// A script machine on a fake host, running small compiled sets written instruction by instruction.
//
// Programs are built with ProgramBuilder: each instruction names its command id and its argument records
// (argument id, expression in the notation of script_test_support.hpp, selector, extra byte), or records that
// carry an instruction index in their length field as the compiler writes them. Labels name instruction
// indexes. The command definitions follow the commands the machine implements.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Tables of cases name only the fields that matter.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "script/builtin_system_variables.hpp"
#include "script/compiled_set_fixture.hpp"
#include "script/script_machine.hpp"
#include "script/script_test_support.hpp"
#include "script/thread_walk.hpp"
#include "support/recording_message_sink.hpp"

namespace qalen::test {

class FakeScriptHost : public ScriptHost {
  public:
    std::uint32_t timeGetTime() override { return static_cast<std::uint32_t>(now); }
    std::uint64_t milliseconds() override { return now; }
    bool quitting() override { return quit || errorStop; }
    void requestQuit() override { quit = true; }
    std::uint64_t threadPassCount() override { return passes; }
    bool rerunRequested() override { return rerun; }
    void requestRerun() override { rerun = true; }
    void emptyMessage() override { ++messageResets; }
    void setFramesPerSecond(std::int64_t v) override { fps = v; }
    void setFrameSkip(std::int64_t v) override { frameSkip = v; }
    int mainWindowWidth() override { return 640; }
    int mainWindowHeight() override { return 480; }
    bool scriptsPaused() override { return paused; }
    bool waitWhilePaused() override {
        ++pauseWaits;
        paused = false;
        return stopWhilePaused;
    }
    bool developmentMode() override { return development; }
    std::optional<CursorPoint> cursorPosition() override {
        if (cursorPath.empty()) return std::nullopt;
        CursorPoint p = cursorPath[cursorStep % cursorPath.size()];
        ++cursorStep;
        return p;
    }
    CursorPoint desktopSize() override { return {1920, 1080}; }
    bool askYesNo(const std::string&, const std::string& text) override {
        questions.push_back(text);
        return answerYes;
    }
    void showMessage(const std::string& caption, const std::string& text) override {
        messages.push_back(caption + "|" + text);
    }

    std::uint64_t now = 10000;
    bool quit = false;
    bool errorStop = false;
    std::uint64_t passes = 0;
    bool rerun = false;
    int messageResets = 0;
    std::int64_t fps = 60;
    std::int64_t frameSkip = 1;
    bool paused = false;
    bool stopWhilePaused = false;
    int pauseWaits = 0;
    bool development = false;
    std::vector<CursorPoint> cursorPath;
    std::size_t cursorStep = 0;
    bool answerYes = false;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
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

struct Arg {
    std::uint8_t id = 0;
    std::string expr;  // notation of script_test_support.hpp; empty with `index` set
    std::uint8_t selector = 1;
    std::uint8_t extra = 0;
    std::optional<std::uint32_t> index;  // a record carrying an instruction index in its length field
};

// Indexes carried by records: a label name resolved when the set is built.
struct IndexArg {
    std::uint8_t id = 0;
    std::string label;
};

class ProgramBuilder {
  public:
    explicit ProgramBuilder(std::string name = "main.src") : name_(std::move(name)) {}

    std::uint32_t here() const { return static_cast<std::uint32_t>(code_.size()); }
    ProgramBuilder& label(const std::string& name) {
        labels_.push_back({name, here()});
        return *this;
    }
    ProgramBuilder& op(std::uint8_t command, std::vector<Arg> args = {}, std::uint16_t signature = 0,
                       std::vector<IndexArg> indexes = {}) {
        InstructionSpec ins;
        ins.command = command;
        ins.signature = signature;
        ins.line = 100 + here();
        for (const Arg& a : args) {
            if (a.index) {
                ArgSpec s;
                s.id = a.id;
                s.length = *a.index;
                ins.args.push_back(s);
                continue;
            }
            ArgSpec s = expressionArg(data_, a.id, expressionBytes(a.expr), a.selector);
            s.extra = a.extra;
            ins.args.push_back(s);
        }
        for (const IndexArg& ia : indexes) {
            pendingIndexes_.push_back({here(), ins.args.size(), ia.label});
            ArgSpec s;
            s.id = ia.id;
            ins.args.push_back(s);
        }
        code_.push_back(std::move(ins));
        return *this;
    }
    // Shorthands: `var op= value` (operator byte 0..8), a frame wait, a jump to a label, a thread start.
    ProgramBuilder& assign(std::uint32_t var, const std::string& value, std::uint8_t op = 0) {
        return this->op(53, {{0, std::string("H").append(std::to_string(var)), 1, op}, {1, value}});
    }
    ProgramBuilder& wait(std::int64_t frames) {
        return op(104, {{0, std::string("L").append(std::to_string(frames))}});
    }
    ProgramBuilder& jump(const std::string& label) {
        return op(42, {{0, std::string("M\"").append(label).append("\"")}});
    }

    // The instruction indexes named by labels, filled in once every label is known.
    void resolve() {
        for (const Pending& p : pendingIndexes_)
            code_[p.instruction].args[p.arg].length = labelIndex(p.label);
        pendingIndexes_.clear();
    }
    std::uint32_t labelIndex(const std::string& name) const {
        for (const auto& l : labels_)
            if (l.first == name) return l.second;
        return 0;
    }

    const std::string& name() const { return name_; }
    std::vector<InstructionSpec>& code() { return code_; }
    const Bytes& data() const { return data_; }
    const std::vector<std::pair<std::string, std::uint32_t>>& labels() const { return labels_; }

  private:
    struct Pending {
        std::uint32_t instruction;
        std::size_t arg;
        std::string label;
    };
    std::string name_;
    std::vector<InstructionSpec> code_;
    Bytes data_;
    std::vector<std::pair<std::string, std::uint32_t>> labels_;
    std::vector<Pending> pendingIndexes_;
};

// The command definitions the tests use: every id defined, with the argument lists of the machine's commands.
std::vector<CommandSpec> machineCommands();

// Expression shorthands.
inline std::string text(std::string_view s) {
    return std::string("M\"").append(s).append("\"");
}

class MachineRig : public SystemVariableContext {
  public:
    MachineRig();
    MachineRig(const MachineRig&) = delete;
    MachineRig& operator=(const MachineRig&) = delete;

    // Builds the set from the programs (script n = programs[n]) and loads it; the variables 1000..1000+n are
    // integers, 1100.. doubles, 1200.. texts, 1300 a 4x3 integer array.
    bool load(std::vector<ProgramBuilder> programs);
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
};

class MachineFixture : public ::testing::Test, public MachineRig {};

}  // namespace qalen::test
