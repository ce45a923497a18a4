// The thread commands (start or configure, end, query), the wait command and the frame rate command.
//
// Thread paths are object paths below the thread-tree base (the empty name); an absent or empty path means
// the current thread. Ending a thread takes it out of the tree at once (name and sibling place); its record
// is freed when the pass ends, so the thread that ended itself can finish its handler.
#include "base/cp932.hpp"
#include "base/error_codes.hpp"
#include "objects/object_path.hpp"
#include "script/arguments.hpp"
#include "script/command_rows.hpp"
#include "script/commands/flow_support.hpp"
#include "script/commands/machine_commands.hpp"
#include "script/operator_apply.hpp"
#include "script/result_store.hpp"
#include "script/thread_state_text.hpp"

namespace qalen {

using namespace flow;

namespace {

constexpr std::string_view kThreadBase = "";

// Argument ids of the thread command.
constexpr std::uint32_t kPath = argumentId("thread", "path"), kEnabledA = argumentId("thread", "enableda"),
                        kEnabledB = argumentId("thread", "enabledb"), kOrder = argumentId("thread", "order"),
                        kFirstInteger = argumentId("thread", "i1"), kFirstDouble = argumentId("thread", "d1"),
                        kStartLabel = argumentId("thread", "label"),
                        kStateText = argumentId("thread", "state"), kRunNow = argumentId("thread", "runnow");
// startAtLabel addresses the parameter arguments as kFirstInteger + k and kFirstDouble + k for k
// below this count.
constexpr int kStartParameters = 10;

// ok is false only after an error has been reported. A null node with ok true means that no thread
// exists at the path, or that there is no current thread.
struct ThreadTarget {
    bool ok = true;
    std::string path;  // normalised, for messages
    ObjectNode* node = nullptr;
    bool givenPath = false;  // false: the current thread
};

// Resolves argument 0 of the thread commands. Reports a malformed path (through the path rules) or a group
// (101293) and gives ok = false.
ThreadTarget resolveThread(ScriptMachine& m) {
    ThreadTarget target;
    // Every error path returns this copy, so callers only need to check ok.
    ThreadTarget failed;
    failed.ok = false;
    const int pos = m.args.position(kPath);
    bool ok = true;
    // An absent path argument reads as the empty name and so selects the current thread.
    const std::string name = pos ? argumentText(m, pos, ok) : std::string();
    if (!ok) return failed;
    if (name.empty()) {
        target.node = m.currentThreadNode;
        target.path = target.node ? target.node->name() : std::string();
        return target;
    }
    target.givenPath = true;
    // parse_layer_path writes the normalised path into target.path and reports its own errors, so
    // Invalid needs no further message.
    const PathKind kind = parse_layer_path(target.path, name, kThreadBase, false, m.errors);
    if (kind == PathKind::Invalid) return failed;
    if (kind == PathKind::Set) {
        m.fail(error_code::kThreadIsGroup, {m.currentCommandName(), target.path});
        return failed;
    }
    // A missing node is not yet an error here: commandThread may create it, and the end and query
    // commands decide for themselves what a missing thread means.
    target.node = m.threads.find_node(target.path, false);
    return target;
}

// The order-key arithmetic of the thread command: `=` sets; `-=`, `*=` and `/=` never go below 1, and `/=`
// by 0 keeps the key; other operators keep it.
std::int64_t applyOrderOperator(std::uint8_t op, std::int64_t current, std::int64_t value) {
    const std::optional<AssignOperator> parsed = assignOperatorFromByte(op);
    if (!parsed || *parsed > AssignOperator::Divide) return current;
    const std::optional<std::int64_t> result = applyOperator(*parsed, current, value);
    if (!result) return current;
    // The lower bound applies only to these three operators: a key of 3 with -= 5 gives -2, which
    // becomes 1, and *= 0 also gives 1.
    if (*parsed == AssignOperator::Subtract || *parsed == AssignOperator::Multiply ||
        *parsed == AssignOperator::Divide)
        return *result < 1 ? 1 : *result;
    return *result;
}

// Finds the first script in the list whose name matches, ignoring ASCII case. Gives nullopt when
// no script list is loaded or no name matches.
std::optional<std::uint32_t> scriptNumberNamed(ScriptMachine& m, std::string_view name) {
    if (!m.loader.scriptListLoaded()) return std::nullopt;
    const ScriptList& list = m.loader.scriptList();
    for (std::uint32_t n = 0; n < list.count(); ++n)
        if (const std::string* s = list.name(n); s && cp932::equalsIgnoreAsciiCase(*s, name)) return n;
    return std::nullopt;
}

// Gives the empty text when no script list is loaded or the number has no name.
std::string scriptNameOf(ScriptMachine& m, std::uint32_t script) {
    if (!m.loader.scriptListLoaded()) return {};
    const std::string* name = m.loader.scriptList().name(script);
    return name ? *name : std::string();
}

// Both failures are reported before any field of the thread is written, so a failed restore leaves
// the thread as it was. On success, the block, call and loop stacks and tag1 are replaced, and the
// thread continues at the saved instruction.
int restoreThreadState(ScriptMachine& m, ScriptThread& t, std::string_view text) {
    const std::optional<ThreadState> state = decodeThreadState(text);
    if (!state) return m.fail(error_code::kDamagedData, {m.currentCommandName()});
    const std::optional<std::uint32_t> script = scriptNumberNamed(m, state->scriptName);
    if (!script) return m.fail(error_code::kUnknownScriptName, {m.currentCommandName(), state->scriptName});

    // Each depth is set to the number of entries decoded for its stack.
    t.ifDepth = static_cast<int>(state->blocks.size());
    for (std::size_t i = 0; i < state->blocks.size(); ++i) t.blocks[i] = state->blocks[i];
    t.callDepth = static_cast<int>(state->calls.size());
    for (std::size_t i = 0; i < state->calls.size(); ++i) {
        CallFrame& f = t.callFrame(static_cast<int>(i));
        f.savedIfDepth = state->calls[i].savedIfDepth;
        f.savedLoopDepth = state->calls[i].savedLoopDepth;
        f.returnIndex = state->calls[i].returnIndex;
        f.returnScript = static_cast<std::uint16_t>(state->calls[i].returnScript);
    }
    t.loopDepth = static_cast<int>(state->loops.size());
    for (std::size_t i = 0; i < state->loops.size(); ++i) t.loops[i] = state->loops[i];
    t.messageTag1 = state->messageTag1;
    // The script is the one found by its saved name; the state does not rely on a stored script
    // number.
    m.continueAt(t, state->instructionIndex, *script);
    return 0;
}

// Starts the thread at a label: its instruction and script, no open call, the depths recorded with the label
// (as "SYSTEM" starts), and the given parameters. A thread that already runs is started afresh the same way,
// deliberately: it must never return into, or close blocks and loops of, the frames of its earlier run.
int startAtLabel(ScriptMachine& m, ScriptThread& t, const Label& label) {
    // Parameters are collected in a local and assigned only once every argument has been read, so
    // a failed argument leaves the old parameters in place. A parameter without an argument takes
    // the ThreadParameters default, not the thread's earlier value.
    ThreadParameters parameters;
    bool ok = true;
    for (int k = 0; k < kStartParameters; ++k) {
        if (int pos = m.args.position(kFirstInteger + static_cast<std::uint32_t>(k)))
            parameters.integers[static_cast<std::size_t>(k)] = argumentInteger(m, pos, ok);
        if (int pos = m.args.position(kFirstDouble + static_cast<std::uint32_t>(k)))
            parameters.doubles[static_cast<std::size_t>(k)] = argumentDouble(m, pos, ok);
    }
    if (!ok) return -1;
    t.threadParameters = std::move(parameters);
    t.callDepth = 0;
    // A depth that is not below kMaxFrameDepth falls back to 0.
    t.ifDepth = label.ifDepth < kMaxFrameDepth ? label.ifDepth : 0;
    t.loopDepth = label.loopDepth < kMaxFrameDepth ? label.loopDepth : 0;
    m.continueAt(t, label.instruction, label.script);
    return 0;
}

}  // namespace

// The steps run in this order: resolve the target, apply the order key, create the thread if a
// label is given, start it at the label, set the enabled flags, restore the state text, and
// finally request a rerun. Because the state restore runs after the label start, state text
// overrides what the start set up.
int commandThread(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    ThreadTarget target = resolveThread(m);
    if (!target.ok) return -1;
    const int order = m.args.position(kOrder);
    const int runNow = m.args.position(kRunNow);
    const int startLabel = m.args.position(kStartLabel);

    std::optional<std::int64_t> orderKey;
    // With runNow, the order argument is not an order operator; it becomes the rerun key below.
    if (order && !runNow) {
        // A thread that is still to be created starts from key 1, and the result is used as its
        // key when it is created.
        const std::int64_t current = target.node ? target.node->order() : 1;
        orderKey = applyOrderOperator(m.args.extra(order), current, m.args.integer(order));
        if (target.node) m.threads.set_order(*target.node, *orderKey);
    }
    // Only a start label can create a missing thread.
    if (!target.node && !startLabel)
        return m.fail(error_code::kNoSuchThread, {m.currentCommandName(), target.path});

    const Label* label = nullptr;
    if (startLabel) {
        bool ok = true;
        const std::string name = argumentText(m, startLabel, ok);
        if (!ok || !(label = m.labelNamed(name))) return -1;
        if (!target.node) {
            // target.path is the normalised path from resolveThread, and a new node receives a
            // fresh ScriptThread as its payload just below.
            target.node = m.threads.create_node(target.path, false, orderKey.value_or(1));
            if (!target.node) return -1;
            target.node->setPayload(std::make_unique<ScriptThread>());
        }
    }
    ScriptThread* t = threadOf(*target.node);
    // A node without a thread payload is a group.
    if (!t) return m.fail(error_code::kThreadIsGroup, {m.currentCommandName(), target.path});
    if (label && startAtLabel(m, *t, *label) != 0) return -1;

    // The flags keep only the low 8 bits of the integer.
    if (int pos = m.args.position(kEnabledA)) t->enabledA = static_cast<std::uint8_t>(m.args.integer(pos));
    if (int pos = m.args.position(kEnabledB)) t->enabledB = static_cast<std::uint8_t>(m.args.integer(pos));
    if (int pos = m.args.position(kStateText)) {
        bool ok = true;
        const std::string text = argumentText(m, pos, ok);
        if (!ok || restoreThreadState(m, *t, text) != 0) return -1;
    }
    if (runNow) {
        m.host.requestRerun();
        if (order) {
            // The rerun key is the raw order argument, not the result of an operator.
            m.rerunKeyPending = true;
            m.rerunKey = m.args.integer(order);
        }
    }
    return 0;
}

int commandThreadEnd(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    ThreadTarget target = resolveThread(m);
    if (!target.ok) return -1;
    const std::string command = m.currentCommandName();
    // The system thread check comes before the existence check. self is taken before endThread
    // because ending the thread removes the node from the tree.
    if (target.node == &m.systemThreadNode()) return m.fail(error_code::kEndSystemThread, {command});
    if (!target.node) return m.fail(error_code::kNoSuchThread, {command, target.path});
    const bool self = target.node == m.currentThreadNode;
    m.endThread(*target.node);
    return self ? -1 : 0;
}

namespace {

// What the thread query answers, in the order in which its argument ids are looked for.
constexpr std::uint32_t queryId(std::string_view name) {
    return argumentId("threadinfo", name);
}
// Only the first id in this list that is present is answered, because every case below returns.
constexpr std::uint32_t kQueryOrder[] = {
    queryId("exists"),    queryId("enableda"), queryId("enabledb"),   queryId("order"),
    queryId("file"),      queryId("callfile"), queryId("line"),       queryId("callline"),
    queryId("tag1"),      queryId("tag2"),     queryId("ifdepth"),    queryId("calldepth"),
    queryId("loopdepth"), queryId("script"),   queryId("callscript"), queryId("state")};

constexpr std::uint32_t kQueryResult = queryId("result");
constexpr std::uint8_t kWaitFramesId = argumentId("wait", "frames");
constexpr std::uint8_t kWaitMsId = argumentId("wait", "ms");
constexpr std::uint8_t kFrameRateFpsId = argumentId("framerate", "fps");
constexpr std::uint8_t kFrameRateSkipId = argumentId("framerate", "skip");

// Gives the line of the instruction just before the next one to run, or 0 when the thread has no
// image or has not advanced yet.
std::uint32_t lineBeforeNext(const ScriptThread& t) {
    if (!t.image || t.instructionIndex == 0) return 0;
    return t.image->line(t.instructionIndex - 1);
}

}  // namespace

int commandThreadQuery(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    ThreadTarget target = resolveThread(m);
    if (!target.ok) return -1;
    const int resultPos = m.args.position(kQueryResult);
    if (!resultPos) return 0;
    const VariableRef& result = m.args.report(resultPos);
    ScriptThread* t = target.node ? threadOf(*target.node) : nullptr;
    // A missing thread or a group clears the result without an error, so "exists" answers 1 only
    // for a thread that is found.
    if (!t) return clearResult(m.variables, result) ? 0 : -1;

    // Frame 0 is the outermost call; without any call, the call answers fall back to the thread's
    // own script and line.
    const CallFrame* outer = t->callDepth > 0 ? t->existingCallFrame(0) : nullptr;
    // The running thread reports the line of the instruction that is executing now; any other
    // thread reports the line before its next instruction.
    const std::uint32_t line = target.node == m.currentThreadNode && t->image
                                   ? t->image->line(m.currentInstruction)
                                   : lineBeforeNext(*t);
    for (std::uint32_t id : kQueryOrder) {
        if (!m.args.has(id)) continue;
        // For example, with both "order" and "line" present, only the order is stored, since order
        // comes first in kQueryOrder.
        auto number = [&](std::int64_t v) { return storeIntegerResult(m.variables, result, v) ? 0 : -1; };
        auto text = [&](std::string_view v) { return storeTextResult(m.variables, result, v) ? 0 : -1; };
        switch (id) {
            case queryId("exists"):
                return number(1);
            case queryId("enableda"):
                return number(t->enabledA);
            case queryId("enabledb"):
                return number(t->enabledB);
            case queryId("order"):
                return number(target.node->order());
            case queryId("file"):
                return text(scriptNameOf(m, t->scriptNumber));
            case queryId("callfile"):
                return text(scriptNameOf(m, outer ? outer->returnScript : t->scriptNumber));
            case queryId("line"):
                return number(line);
            case queryId("callline"):
                return number(outer ? outer->line : line);
            case queryId("tag1"):
                return number(t->messageTag1);
            case queryId("tag2"):
                return number(t->messageTag2);
            case queryId("ifdepth"):
                return number(t->ifDepth);
            case queryId("calldepth"):
                return number(t->callDepth);
            case queryId("loopdepth"):
                return number(t->loopDepth);
            case queryId("script"):
                return number(t->scriptNumber);
            case queryId("callscript"):
                return number(outer ? outer->returnScript : t->scriptNumber);
            case queryId("state"):
                // The encoded text names the script, in the same form that the thread command's
                // state argument restores.
                return text(encodeThreadState(captureThreadState(*t, scriptNameOf(m, t->scriptNumber))));
        }
    }
    return 0;
}

int commandWait(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    ScriptThread& t = *m.currentThread;
    // A frame count takes precedence over milliseconds, and a value of 0 means no wait. Setting
    // either wait gives -1.
    if (int pos = m.args.position(kWaitFramesId); pos && m.args.integer(pos) != 0) {
        t.waitFrames = static_cast<std::uint32_t>(m.args.integer(pos));
        return -1;
    }
    if (int pos = m.args.position(kWaitMsId); pos && m.args.integer(pos) != 0) {
        // The deadline is the host clock plus the delay in 32-bit unsigned arithmetic.
        t.waitUntil = m.host.milliseconds() + static_cast<std::uint32_t>(m.args.integer(pos));
        return -1;
    }
    return 0;
}

int commandFrameRate(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    // Each setting is passed to the host only when its argument is present.
    if (int pos = m.args.position(kFrameRateFpsId)) m.host.setFramesPerSecond(m.args.integer(pos));
    if (int pos = m.args.position(kFrameRateSkipId)) m.host.setFrameSkip(m.args.integer(pos));
    return 0;
}

}  // namespace qalen
