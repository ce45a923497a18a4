// The script machine of one engine: variables, evaluator, compiled scripts, the thread tree, the command
// table, the prepared arguments and the current thread.
//
// Command handlers receive the machine. What they need of the rest of the engine goes through the host
// (ScriptHost) or, for the subsystems' own commands, through the typed services the subsystems provide
// (`services`).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_reporter.hpp"
#include "objects/object_tree.hpp"
#include "script/arguments.hpp"
#include "script/assignment.hpp"
#include "script/call_values.hpp"
#include "script/command_handler.hpp"
#include "script/command_services.hpp"
#include "script/compiled_file_source.hpp"
#include "script/evaluator.hpp"
#include "script/random_generators.hpp"
#include "script/script_host.hpp"
#include "script/script_loader.hpp"
#include "script/script_thread.hpp"
#include "script/variables.hpp"

namespace qalen {

class ScriptMachine final : public ScriptLoadHooks, public ScriptLocationProvider {
  public:
    static constexpr std::string_view kSystemThreadName = "SYSTEM";

    // `errorTexts`, when given, receives the game's error texts at start-up.
    ScriptMachine(ScriptHost& host, ErrorReporter& errors, CompiledFileSource& files, const ScriptKey& key,
                  EngineErrorReporter* errorTexts = nullptr);
    ScriptMachine(const ScriptMachine&) = delete;
    ScriptMachine& operator=(const ScriptMachine&) = delete;

    ScriptHost& host;
    ErrorReporter& errors;
    // The subsystems' services their command handlers reach.
    CommandServices services;

    Variables variables;
    Evaluator evaluator;
    Assignments assignments;
    ScriptLoader loader;
    ObjectTree threads;
    ArgumentSlots args;
    // Filled with the machine's own handlers at construction. Other subsystems install theirs before the
    // scripts are loaded (each loaded instruction takes its handler from here once).
    CommandTable commands;

    // --- the running thread (set by the walk; null between passes) ---
    ObjectNode* currentThreadNode = nullptr;
    ScriptThread* currentThread = nullptr;
    std::uint32_t currentInstruction = 0;
    const Instruction* currentInstructionRecord = nullptr;

    // A rerun pass that starts at an order key: threads with a higher key are skipped until the first one
    // whose key is not higher.
    bool rerunKeyPending = false;
    std::int64_t rerunKey = 0;

    // Instructions run so far (every instruction the dispatch loop ran or waited on, whatever its result),
    // which also paces the development-mode escape, and the screen corners the cursor was seen in.
    std::uint64_t instructionsRun = 0;
    std::uint8_t cornersSeen = 0;

    // The key map of the command definitions (key number to input number).
    std::array<std::uint8_t, 256> keyMap{};

    // The call and return commands gather their values here before they copy them into a frame; kept so the
    // texts' storage is reused from call to call.
    CallValues gatheredCallValues;

    // The math command's random numbers; seeded from the clock with the one-time tables at start-up.
    MersenneTwister mersenneTwister;
    // One switch per command id, all on at start; the switches command sets them. The layer command reads
    // its own (entry 1) as its missing-image warning.
    std::array<std::uint8_t, 128> commandSwitches = filledSwitches();

    // Ids whose "not available yet" message was shown.
    std::array<bool, CommandTable::kSlots> unavailableNoticed{};

    ObjectNode& systemThreadNode() { return *systemNode_; }
    ScriptThread& systemThread();

    // Loads the compiled files and starts "SYSTEM" at "SYSTEM_START". False after reporting.
    bool loadAll() { return loader.loadAll(); }
    // Binds a thread to script `number` (loading it on first use).
    void bindThreadToScript(ScriptThread& thread, std::uint32_t number);
    // The name of a command for error texts: its name from the command definitions, else "#<id>".
    std::string commandName(std::uint32_t id) const;
    // The name of the current instruction's command.
    std::string currentCommandName() const;

    // The label called `name`, or null after reporting 108180 with the name.
    const Label* labelNamed(std::string_view name);
    // Continues the current thread at a label: its instruction, bound to its script when that differs.
    void continueAt(ScriptThread& thread, std::uint32_t instruction, std::uint32_t script);
    // Reports a numbered error with the stop flag; gives -1, the result of a handler after an error.
    int fail(int code, const std::vector<ErrorArg>& args);

    // What the call and thread system variables read: the current thread's, or null/0 without one.
    CallValues* callParameters();
    const CallValues* returnValues();
    ThreadParameters* threadParameters();
    std::int64_t innermostLoopCounter() const;

    // Takes a thread out of the tree (its name and its place among its siblings). Its record stays readable
    // until the pass ends.
    void endThread(ObjectNode& node);

    // ScriptLoadHooks
    bool installErrorTexts(ByteSpan image) override;
    void commandDefinitionsLoaded(const CommandCatalogue& catalogue) override;
    const CommandTable& commandTable() const override { return commands; }
    bool startSystemThread(const Label& label) override;

    // ScriptLocationProvider
    std::optional<ScriptLocation> currentLocation() const override;

  private:
    static std::array<std::uint8_t, 128> filledSwitches() {
        std::array<std::uint8_t, 128> switches{};
        switches.fill(1);
        return switches;
    }

    EngineErrorReporter* errorTexts_;
    ObjectNode* rootThreadNode_ = nullptr;
    ObjectNode* systemNode_ = nullptr;
};

// The thread payload of a thread-tree node, or null for a node that carries none.
inline ScriptThread* threadOf(const ObjectNode& node) {
    return static_cast<ScriptThread*>(node.payload());
}

}  // namespace qalen
