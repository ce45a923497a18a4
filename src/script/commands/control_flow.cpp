// Jumps, calls and returns, conditional blocks, counted loops and the label test.
//
// The compiler turns the script language's control structures into these commands; they work on the current
// thread's instruction index and its three frame stacks. Instruction indexes that the compiler computed (the
// end of a block, the next branch, the end of a loop) travel in the length fields of extra argument records.
// Every depth is checked against the 64 frames a stack holds: a script that asks for more, or closes more
// than are open, gets a numbered error.
#include <optional>

#include "base/error_codes.hpp"
#include "script/arguments.hpp"
#include "script/command_rows.hpp"
#include "script/commands/flow_support.hpp"
#include "script/commands/machine_commands.hpp"
#include "script/result_store.hpp"

namespace qalen {

using namespace flow;

namespace {

// The value of the first argument record (a condition or a count); 0 when the instruction has none.
std::optional<std::int64_t> firstValue(ScriptMachine& m) {
    if (m.args.count() < 1) return std::int64_t{0};
    bool ok = true;
    const std::int64_t v = argumentInteger(m, 1, ok);
    if (!ok) return std::nullopt;
    return v;
}

// The count n of the exit, repeat and next commands, 1 when absent; all four give it the same id.
constexpr std::uint8_t kCountId = argumentId("blockexit", "count");
static_assert(argumentId("blockrepeat", "count") == kCountId && argumentId("loopexit", "count") == kCountId &&
              argumentId("loopnext", "count") == kCountId);

// The argument ids the handlers below look for, fixed when the program is compiled (a call of argumentId
// outside a constant expression would search the catalogue on every run of the command).
constexpr std::uint8_t kJumpLabelId = argumentId("*", "label");
constexpr std::uint8_t kCallLabelId = argumentId("+", "label");
constexpr int kCallIntegerBase = argumentId("+", "i1") - 1;
constexpr int kCallDoubleBase = argumentId("+", "d1") - 1;
constexpr int kCallTextBase = argumentId("+", "t1") - 1;
constexpr int kReturnIntegerBase = argumentId("return", "i1") - 1;
constexpr int kReturnDoubleBase = argumentId("return", "d1") - 1;
constexpr int kReturnTextBase = argumentId("return", "t1") - 1;
constexpr std::uint8_t kLabelTestNameId = argumentId("labeltest", "label");
constexpr std::uint8_t kLabelTestResultId = argumentId("labeltest", "result");

std::optional<std::int64_t> countArgument(ScriptMachine& m) {
    const int pos = m.args.position(kCountId);
    if (pos == 0) return std::int64_t{1};
    bool ok = true;
    const std::int64_t n = argumentInteger(m, pos, ok);
    if (!ok) return std::nullopt;
    return n;
}

// The depth t = depth - n + 1 of the frame the exit, repeat and next commands act on, or nullopt after
// reporting 101300 (t of 0 or below: more levels than are open).
std::optional<int> targetDepth(ScriptMachine& m, int depth, std::int64_t n) {
    const std::int64_t t = depth - n + 1;
    if (t <= 0 || t > depth) {
        m.fail(error_code::kNoOpenBlock, {m.currentCommandName()});
        return std::nullopt;
    }
    return static_cast<int>(t);
}

// Prepares the arguments of the exit, repeat and next commands and gives the depth of the frame they act on,
// n levels out from `depth`: 0 when n is 0 or below (the command does nothing), -1 after an error was
// reported.
int levelsOutTarget(ScriptMachine& m, int depth) {
    if (prepareArguments(m) != 0) return -1;
    const std::optional<std::int64_t> n = countArgument(m);
    if (!n) return -1;
    if (*n <= 0) return 0;
    const std::optional<int> target = targetDepth(m, depth, *n);
    return target ? *target : -1;
}

int noOpenBlock(ScriptMachine& m) {
    return m.fail(error_code::kNoOpenBlock, {m.currentCommandName()});
}

const Label* labelFromArgument(ScriptMachine& m, int position, std::optional<std::uint32_t> resolved) {
    if (resolved) {
        if (const Label* label = m.loader.label(*resolved)) return label;
        m.errors.report(error_code::kUnknownLabel, {std::string("#").append(std::to_string(*resolved))},
                        true);
        return nullptr;
    }
    if (position == 0) {
        m.errors.report(error_code::kUnknownLabel, {std::string()}, true);
        return nullptr;
    }
    bool ok = true;
    const std::string name = argumentText(m, position, ok);
    return ok ? m.labelNamed(name) : nullptr;
}

// Gathers call parameters or return values into `values`, which then holds them as a new set would (what was
// not given reads 0 or an empty text): value k of each kind from argument id base + k. False when an
// evaluation reported an error.
bool gatherValues(ScriptMachine& m, std::uint16_t signature, int integerBase, int doubleBase, int textBase,
                  CallValues& values) {
    const SignatureCounts counts = signatureCounts(signature);
    values.integers.fill(0);
    values.doubles.fill(0.0);
    for (std::string& text : values.texts)
        if (!text.empty()) text.clear();
    values.integerGiven.fill(false);
    values.doubleGiven.fill(false);
    values.textGiven.fill(false);
    values.integerCount = static_cast<std::uint8_t>(counts.integers);
    values.doubleCount = static_cast<std::uint8_t>(counts.doubles);
    values.textCount = static_cast<std::uint8_t>(counts.texts);
    bool ok = true;
    for (int k = 1; k <= counts.integers; ++k)
        if (int pos = m.args.position(static_cast<std::uint32_t>(integerBase + k))) {
            values.integers[k - 1] = argumentInteger(m, pos, ok);
            values.integerGiven[k - 1] = true;
        }
    for (int k = 1; k <= counts.doubles; ++k)
        if (int pos = m.args.position(static_cast<std::uint32_t>(doubleBase + k))) {
            values.doubles[k - 1] = argumentDouble(m, pos, ok);
            values.doubleGiven[k - 1] = true;
        }
    for (int k = 1; k <= counts.texts; ++k)
        if (int pos = m.args.position(static_cast<std::uint32_t>(textBase + k))) {
            values.texts[k - 1] = argumentText(m, pos, ok);
            values.textGiven[k - 1] = true;
        }
    return ok;
}

// Copies gathered values into a frame. The same as assigning the whole set, without touching the many texts
// that are empty on both sides (most calls pass few or no texts).
void copyCallValues(CallValues& to, const CallValues& from) {
    to.integers = from.integers;
    to.doubles = from.doubles;
    for (std::size_t k = 0; k < kMaxCallValues; ++k)
        if (!to.texts[k].empty() || !from.texts[k].empty()) to.texts[k] = from.texts[k];
    to.integerGiven = from.integerGiven;
    to.doubleGiven = from.doubleGiven;
    to.textGiven = from.textGiven;
    to.integerCount = from.integerCount;
    to.doubleCount = from.doubleCount;
    to.textCount = from.textCount;
}

}  // namespace

int commandJump(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    ScriptThread& t = *m.currentThread;
    const int pos = m.args.position(kJumpLabelId);
    std::optional<std::uint32_t> resolved;
    if (pos != 0 && m.args.raw(pos).jumpResolved()) resolved = m.args.raw(pos).jumpLabel();
    const Label* label = labelFromArgument(m, pos, resolved);
    if (!label) return -1;

    int ifDepth = label->ifDepth;
    int loopDepth = label->loopDepth;
    if (t.callDepth > 0) {
        const CallFrame& caller = t.callFrame(t.callDepth - 1);
        ifDepth += caller.savedIfDepth;
        loopDepth += caller.savedLoopDepth;
    }
    if (ifDepth > kMaxFrameDepth - 1) return tooDeep(m, kBlockStartCommand);
    if (loopDepth >= kMaxFrameDepth) return tooDeep(m, kLoopStartCommand);
    t.ifDepth = ifDepth;
    t.loopDepth = loopDepth;
    m.continueAt(t, label->instruction, label->script);
    return 0;
}

int commandCall(ScriptMachine& m) {
    // The label argument's selector byte holds the label number resolved at load time, so every text
    // argument of the call is evaluated with the standard text evaluator.
    if (prepareArguments(m, true) != 0) return -1;
    ScriptThread& t = *m.currentThread;
    if (t.callDepth >= kMaxFrameDepth - 1) return tooDeep(m, kCallCommand);

    const int pos = m.args.position(kCallLabelId);
    std::optional<std::uint32_t> resolved;
    if (pos != 0 && m.args.raw(pos).callLabel() != 0) resolved = m.args.raw(pos).callLabel();
    const Label* label = labelFromArgument(m, pos, resolved);
    if (!label) return -1;
    // Gathered aside first, so a failed evaluation leaves every frame as it was.
    CallValues& parameters = m.gatheredCallValues;
    if (!gatherValues(m, m.currentInstructionRecord->signature, kCallIntegerBase, kCallDoubleBase,
                      kCallTextBase, parameters))
        return -1;

    CallFrame& frame = t.callFrame(t.callDepth);
    frame.returnIndex = t.instructionIndex;
    frame.returnScript = t.scriptNumber;
    frame.line = t.image->line(m.currentInstruction);
    frame.savedIfDepth = static_cast<std::uint8_t>(t.ifDepth);
    frame.savedLoopDepth = static_cast<std::uint8_t>(t.loopDepth);
    t.callDepth += 1;
    copyCallValues(t.callFrame(t.callDepth).parameters, parameters);
    m.continueAt(t, label->instruction, label->script);
    return 0;
}

int commandReturn(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    ScriptThread& t = *m.currentThread;
    if (t.callDepth <= 0) {
        if (t.isSystem) return noOpenBlock(m);
        m.endThread(*m.currentThreadNode);
        return -1;
    }
    CallValues& values = m.gatheredCallValues;
    if (!gatherValues(m, m.currentInstructionRecord->signature, kReturnIntegerBase, kReturnDoubleBase,
                      kReturnTextBase, values))
        return -1;
    t.callDepth -= 1;
    CallFrame& caller = t.callFrame(t.callDepth);
    copyCallValues(caller.returned, values);
    // The caller continues with the depths it had at the call, also when the routine returned from inside a
    // block or a loop.
    t.ifDepth = caller.savedIfDepth;
    t.loopDepth = caller.savedLoopDepth;
    m.continueAt(t, caller.returnIndex, caller.returnScript);
    return 0;
}

int commandBlockStart(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    ScriptThread& t = *m.currentThread;
    if (t.ifDepth >= kMaxFrameDepth - 1) return tooDeep(m, kBlockStartCommand);
    BlockFrame& frame = t.blocks[static_cast<std::size_t>(t.ifDepth)];
    frame.savedLoopDepth = static_cast<std::uint8_t>(t.loopDepth);
    frame.start = m.currentInstruction;
    frame.end = recordLength(m, 2);
    t.ifDepth += 1;
    const std::optional<std::int64_t> condition = firstValue(m);
    if (!condition) return -1;
    if (*condition == 0) {
        const std::uint32_t next = recordLength(m, 1);
        t.instructionIndex = next != 0 ? next : frame.end;
    }
    return 0;
}

int commandBlockBranch(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    ScriptThread& t = *m.currentThread;
    if (t.ifDepth <= 0) return noOpenBlock(m);
    if (m.args.count() == 0) return 0;  // a plain else
    const std::optional<std::int64_t> condition = firstValue(m);
    if (!condition) return -1;
    if (*condition == 0) {
        const std::uint32_t next = recordLength(m, 1);
        t.instructionIndex = next != 0 ? next : t.blocks[static_cast<std::size_t>(t.ifDepth - 1)].end;
    }
    return 0;
}

int commandBlockSkip(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    ScriptThread& t = *m.currentThread;
    if (t.ifDepth <= 0) return noOpenBlock(m);
    t.instructionIndex = t.blocks[static_cast<std::size_t>(t.ifDepth - 1)].end;
    return 0;
}

int commandBlockExit(ScriptMachine& m) {
    ScriptThread& t = *m.currentThread;
    const int target = levelsOutTarget(m, t.ifDepth);
    if (target <= 0) return target;
    const BlockFrame& frame = t.blocks[static_cast<std::size_t>(target - 1)];
    t.ifDepth = target;
    t.instructionIndex = frame.end;
    t.loopDepth = frame.savedLoopDepth;
    return 0;
}

int commandBlockRepeat(ScriptMachine& m) {
    ScriptThread& t = *m.currentThread;
    const int target = levelsOutTarget(m, t.ifDepth);
    if (target <= 0) return target;
    const BlockFrame& frame = t.blocks[static_cast<std::size_t>(target - 1)];
    t.instructionIndex = frame.start;
    t.loopDepth = frame.savedLoopDepth;
    t.ifDepth = target - 1;
    return 0;
}

int commandBlockEnd(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    ScriptThread& t = *m.currentThread;
    if (t.ifDepth <= 0) return noOpenBlock(m);
    t.ifDepth -= 1;
    t.blocks[static_cast<std::size_t>(t.ifDepth)].end = 0;
    return 0;
}

int commandLoopStart(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    ScriptThread& t = *m.currentThread;
    if (t.loopDepth >= kMaxFrameDepth - 1) return tooDeep(m, kLoopStartCommand);
    const std::optional<std::int64_t> count = firstValue(m);
    if (!count) return -1;
    LoopFrame& frame = t.loops[static_cast<std::size_t>(t.loopDepth)];
    frame.savedIfDepth = static_cast<std::uint8_t>(t.ifDepth);
    frame.bodyStart = m.currentInstruction + 1;
    frame.end = recordLength(m, 1);
    frame.counter = 1;
    frame.limit = *count;
    t.loopDepth += 1;
    if (*count == 0) {
        frame.counter = 0;
        frame.limit = 0;
        t.instructionIndex = frame.end;
    }
    return 0;
}

namespace {

// Loop exit and loop next: continue at the loop end of frame t - 1; an exit also makes that end drop it.
int leaveLoops(ScriptMachine& m, bool exit) {
    ScriptThread& t = *m.currentThread;
    const int target = levelsOutTarget(m, t.loopDepth);
    if (target <= 0) return target;
    LoopFrame& frame = t.loops[static_cast<std::size_t>(target - 1)];
    t.loopDepth = target;
    t.instructionIndex = frame.end;
    t.ifDepth = frame.savedIfDepth;
    if (exit) {
        frame.counter = 0;
        frame.limit = 0;
    }
    return 0;
}

}  // namespace

int commandLoopExit(ScriptMachine& m) {
    return leaveLoops(m, true);
}

int commandLoopNext(ScriptMachine& m) {
    return leaveLoops(m, false);
}

int commandLoopEnd(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    ScriptThread& t = *m.currentThread;
    if (t.loopDepth <= 0) return m.fail(error_code::kNoOpenLoop, {m.currentCommandName()});
    LoopFrame& frame = t.loops[static_cast<std::size_t>(t.loopDepth - 1)];
    if (frame.limit == -1 || frame.counter < frame.limit) {
        frame.counter += 1;
        t.instructionIndex = frame.bodyStart;
        t.ifDepth = frame.savedIfDepth;
        return 0;
    }
    t.loopDepth -= 1;
    frame.counter = 0;
    frame.limit = 0;
    frame.bodyStart = 0;
    return 0;
}

int commandLabelTest(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    const int name = m.args.position(kLabelTestNameId);
    const int result = m.args.position(kLabelTestResultId);
    bool ok = true;
    const std::string label = name ? argumentText(m, name, ok) : std::string();
    if (!ok) return -1;
    const bool exists = m.loader.findLabel(label) != LabelTable::kNotFound;
    if (result && !storeIntegerResult(m.variables, m.args.report(result), exists ? 1 : 0)) return -1;
    return 0;
}

}  // namespace qalen
