/*
 * Wires one script machine. The constructor builds the variables, evaluator, assignments, loader
 * and thread tree, passing the machine itself to the loader as its hooks, then creates the root
 * and SYSTEM thread nodes. During start-up the loader calls back through the hook methods: error
 * texts, then command definitions (which copy the key map), then binding SYSTEM to its start
 * label. Handlers reach the running thread's call frame, parameters and loop counter through
 * accessors that give null or 0 when no thread is current.
 */
#include "script/script_machine.hpp"

#include "base/error_codes.hpp"
#include "script/command_table.hpp"

namespace qalen {

ScriptMachine::ScriptMachine(ScriptHost& scriptHost, ErrorReporter& errorReporter, CompiledFileSource& files,
                             const ScriptKey& key, EngineErrorReporter* errorTexts)
    : host(scriptHost),
      errors(errorReporter),
      variables(errorReporter),
      evaluator(variables, errorReporter),
      assignments(evaluator, variables),
      loader({files, errorReporter, variables, evaluator, *this}, key),
      threads(errorReporter),
      errorTexts_(errorTexts) {
    // This runs in the body, after every member is constructed; the loader reads the table only
    // when a script loads.
    installCommandTable(commands);
    // The unnamed thread (the default base of thread paths) and "SYSTEM", which the start-up binds to
    // "SYSTEM_START". Both are created before any script runs, so nothing can fail here.
    rootThreadNode_ = threads.create_node("", false, 0);
    rootThreadNode_->setPayload(std::make_unique<ScriptThread>());
    systemNode_ = threads.create_node(kSystemThreadName, false, 0);
    auto system = std::make_unique<ScriptThread>();
    system->isSystem = true;
    systemNode_->setPayload(std::move(system));
}

ScriptThread& ScriptMachine::systemThread() {
    return *threadOf(*systemNode_);
}

void ScriptMachine::bindThreadToScript(ScriptThread& thread, std::uint32_t number) {
    // Loaded before the thread changes scripts, so an error while loading is located at the instruction that
    // asked for the script, in the script that holds it.
    const ScriptImage& image = loader.loadScript(number);
    // The image reference stays usable after this call because the loader keeps each image in its
    // own allocation.
    thread.scriptNumber = static_cast<std::uint16_t>(number);
    thread.image = &image;
}

std::string ScriptMachine::commandName(std::uint32_t id) const {
    if (loader.catalogueLoaded())
        if (const CommandDefinition* def = loader.catalogue().command(id)) return def->name;
    // This is used before the command definitions are read, or for an id they lack: id 42 gives
    // "#42".
    return std::string("#").append(std::to_string(id));
}

std::string ScriptMachine::currentCommandName() const {
    return currentInstructionRecord ? commandName(currentInstructionRecord->command) : std::string();
}

const Label* ScriptMachine::labelNamed(std::string_view name) {
    const std::int64_t number = loader.findLabel(name);
    // A negative number means the name was not found, and the label lookup can still give null;
    // either way the name is reported with the stop flag.
    const Label* label = number >= 0 ? loader.label(static_cast<std::uint64_t>(number)) : nullptr;
    if (!label) errors.report(error_code::kUnknownLabel, {std::string(name)}, true);
    return label;
}

void ScriptMachine::continueAt(ScriptThread& thread, std::uint32_t instruction, std::uint32_t script) {
    // A thread without an image is bound even when its stored number already matches, so it never
    // runs without one.
    if (!thread.image || script != thread.scriptNumber) bindThreadToScript(thread, script);
    thread.instructionIndex = instruction;
}

int ScriptMachine::fail(int code, const std::vector<ErrorArg>& args) {
    errors.report(code, args, true);
    return -1;
}

CallValues* ScriptMachine::callParameters() {
    return currentThread ? &currentThread->currentCallFrame().parameters : nullptr;
}

const CallValues* ScriptMachine::returnValues() {
    return currentThread ? &currentThread->currentCallFrame().returned : nullptr;
}

ThreadParameters* ScriptMachine::threadParameters() {
    return currentThread ? &currentThread->threadParameters : nullptr;
}

std::int64_t ScriptMachine::innermostLoopCounter() const {
    // loopDepth counts open loops, so depth 2 reads loops[1], the innermost; with no thread or no
    // open loop the counter is 0.
    if (!currentThread || currentThread->loopDepth <= 0) return 0;
    return currentThread->loops[static_cast<std::size_t>(currentThread->loopDepth - 1)].counter;
}

void ScriptMachine::endThread(ObjectNode& node) {
    threads.remove_node(node);
}

bool ScriptMachine::installErrorTexts(ByteSpan image) {
    // Without a receiver the texts are ignored and start-up goes on.
    return errorTexts_ ? errorTexts_->loadErrorTexts(image) : true;
}

void ScriptMachine::commandDefinitionsLoaded(const CommandCatalogue& catalogue) {
    keyMap = catalogue.keyMap();
}

bool ScriptMachine::startSystemThread(const Label& label) {
    ScriptThread& system = systemThread();
    bindThreadToScript(system, label.script);
    system.instructionIndex = label.instruction;
    // A depth at or above kMaxFrameDepth falls back to 0, so the thread starts with no open if or
    // loop frame.
    system.ifDepth = label.ifDepth < kMaxFrameDepth ? label.ifDepth : 0;
    system.loopDepth = label.loopDepth < kMaxFrameDepth ? label.loopDepth : 0;
    return true;
}

std::optional<ScriptLocation> ScriptMachine::currentLocation() const {
    if (!currentThread || !loader.scriptListLoaded()) return std::nullopt;
    ScriptLocation where;
    // An out-of-range script number leaves the file name empty. The line comes from
    // currentInstruction, which the walk sets, and is 0 past the script's end.
    if (const std::string* name = loader.scriptList().name(currentThread->scriptNumber)) where.file = *name;
    if (currentThread->image) where.line = static_cast<int>(currentThread->image->line(currentInstruction));
    return where;
}

}  // namespace qalen
