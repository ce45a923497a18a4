/*
 * Turns the current instruction's argument records into the values that command handlers read.
 * prepareArguments fills the machine's ArgumentSlots: each record gets the next 1-based position
 * and an entry in the id-to-position map. Numeric arguments are evaluated and then checked by
 * checkArgumentValue, text arguments are evaluated into their slot, and each evaluated argument
 * keeps the evaluator's report. The argumentInteger, argumentDouble and argumentText helpers then
 * give a position's value. They reuse the prepared value when its type matches and evaluate the
 * expression again otherwise.
 */
#include "script/arguments.hpp"

#include "base/error_codes.hpp"
#include "base/numeric.hpp"
#include "script/check_kinds.hpp"
#include "script/command_catalogue.hpp"
#include "script/script_machine.hpp"

namespace qalen {

namespace {

const CompiledExpression& expressionOf(const ArgumentRecord& record) {
    return *record.compiled;  // never null in a decoded script
}

// A record without a definition counts as raw, so the helpers below evaluate it themselves.
std::uint8_t valueTypeOf(const ArgumentRecord& record) {
    return record.definition ? record.definition->valueType : kValueRaw;
}

}  // namespace

bool checkArgumentValue(ScriptMachine& m, const ArgumentRecord& record, std::int64_t value) {
    const std::uint8_t kind = record.definition ? record.definition->checkKind : 0;
    // Only the window kinds ask the host for the main window's size.
    CheckWindow window;
    // The host is asked only for the dimension the rule needs; the other one stays 0.
    if (kind < kCheckKindCount && kCheckKinds[kind].rule == CheckRule::MainWindowWidth)
        window = {true, m.host.mainWindowWidth(), 0};
    if (kind < kCheckKindCount && kCheckKinds[kind].rule == CheckRule::MainWindowHeight)
        window = {true, 0, m.host.mainWindowHeight()};
    const CheckOutcome outcome = checkValue(kind, value, window);
    if (outcome == CheckOutcome::Accepted) return true;
    // Every message starts with the command name, the argument name and the refused value. The
    // cases below change the code and append the bounds.
    std::vector<ErrorArg> args = {m.currentCommandName(), record.definition->name, value};
    int code = error_code::kArgumentOutOfRange;
    switch (outcome) {
        case CheckOutcome::BelowMinimum:
            code = error_code::kArgumentBelowMinimum;
            args.emplace_back(std::int64_t{kCheckKinds[kind].minimum});
            break;
        case CheckOutcome::OutOfRange: {
            const CheckKind& k = kCheckKinds[kind];
            std::int64_t maximum = k.maximum;
            // The maximum shown for a window kind is one less than the window size, e.g. a width
            // of 640 gives 639.
            if (k.rule == CheckRule::MainWindowWidth) maximum = window.width - 1;
            if (k.rule == CheckRule::MainWindowHeight) maximum = window.height - 1;
            args.emplace_back(std::int64_t{k.minimum});
            args.emplace_back(maximum);
            break;
        }
        case CheckOutcome::NotColourOrNone:
            code = error_code::kArgumentColourOrNone;
            break;
        case CheckOutcome::NotColour:
            code = error_code::kArgumentColour;
            break;
        case CheckOutcome::NegativeSwitch:
            code = error_code::kNegativeSwitch;
            break;
        case CheckOutcome::SwitchTooLarge:
            code = error_code::kSwitchTooLarge;
            args.emplace_back(std::int64_t{3});
            break;
        case CheckOutcome::Accepted:
            break;
    }
    m.errors.report(code, args, true);
    return false;
}

// Resets only the entries the last preparation set, which mapped_ lists, instead of all 256.
void ArgumentSlots::clearMap() {
    for (std::uint8_t id : mapped_) map_[id] = 0;
    mapped_.clear();
}

int prepareArguments(ScriptMachine& m, bool standardTextEvaluator) {
    ArgumentSlots& a = m.args;
    a.clearMap();
    a.count_ = 0;
    const Instruction* ins = m.currentInstructionRecord;
    if (!ins || !m.currentThread || !m.currentThread->image) return 0;
    int position = 0;
    for (const ArgumentRecord& record : m.currentThread->image->arguments(*ins)) {
        ++position;
        ArgumentSlot& slot = a.slots_[static_cast<std::size_t>(position)];
        slot.record = &record;
        // Counted before any failure, so after -1 the count includes the argument that failed.
        a.count_ = position;
        if (!record.definition) {
            // An argument id the command does not define (a forged or mismatched file): nothing can say how
            // to evaluate it.
            m.errors.report(error_code::kUndefinedArgument, {m.currentCommandName(), std::int64_t{record.id}},
                            true);
            return -1;
        }
        // An id is listed once even when it repeats, and a repeated id maps to its last position.
        if (a.map_[record.id] == 0) a.mapped_.push_back(record.id);
        a.map_[record.id] = static_cast<std::uint8_t>(position);

        // A jump's label resolved at load time carries the label number instead of an expression.
        if (ins->command == kJumpCommand && record.jumpResolved()) continue;

        switch (record.definition->valueType) {
            case kValueNumeric: {
                NumericCell cell{};
                // The load-time numeric program is tried first. When it is absent or gives false,
                // the general evaluator of the selector runs instead. A floating result is
                // truncated to an integer.
                if (record.numeric && m.evaluator.runNumeric(*record.numeric, cell))
                    slot.value =
                        record.numeric->floating() ? numeric::truncateToInt64(cell.real) : cell.integer;
                else
                    slot.value = m.evaluator.evalNumeric(record.selector, expressionOf(record));
                break;
            }
            case kValueText:
                // Slots persist between instructions, so the reserved capacity is kept and later
                // texts below that size need no growth.
                if (slot.text.capacity() < 4096) slot.text.reserve(4096);
                if (standardTextEvaluator)
                    m.evaluator.evalText(slot.text, expressionOf(record));
                else
                    m.evaluator.evalTextBySelector(record.selector, slot.text, expressionOf(record));
                break;
            default:
                continue;  // raw: the handler evaluates it itself
        }
        // Saved per slot, because the next argument's evaluation replaces the evaluator's report.
        slot.report = m.evaluator.report();
        if (m.evaluator.status() == EvalStatus::Failed) return -1;
        // Jump labels and raw arguments left the loop above, so they get neither the status check
        // nor the range check.
        if (record.definition->valueType == kValueNumeric && !checkArgumentValue(m, record, slot.value))
            return -1;
    }
    return 0;
}

std::int64_t argumentInteger(ScriptMachine& m, int position, bool& ok) {
    const ArgumentSlot& slot = m.args.slot(position);
    if (valueTypeOf(*slot.record) == kValueNumeric) return slot.value;
    const std::int64_t v = m.evaluator.evalNumeric(slot.record->selector, expressionOf(*slot.record));
    // ok is only ever set false, so several calls can share one flag and test it once at the end.
    if (m.evaluator.status() == EvalStatus::Failed) ok = false;
    return v;
}

double argumentDouble(ScriptMachine& m, int position, bool& ok) {
    const ArgumentSlot& slot = m.args.slot(position);
    // A prepared numeric value is already an integer, so any fraction it had is gone: 2.7 comes
    // back as 2.0.
    if (valueTypeOf(*slot.record) == kValueNumeric) return static_cast<double>(slot.value);
    const double v = m.evaluator.evalNumericAsDouble(slot.record->selector, expressionOf(*slot.record));
    if (m.evaluator.status() == EvalStatus::Failed) ok = false;
    return v;
}

std::string argumentText(ScriptMachine& m, int position, bool& ok) {
    const ArgumentSlot& slot = m.args.slot(position);
    if (valueTypeOf(*slot.record) == kValueText) return slot.text;
    std::string text;
    m.evaluator.evalTextBySelector(slot.record->selector, text, expressionOf(*slot.record));
    if (m.evaluator.status() == EvalStatus::Failed) ok = false;
    return text;
}

}  // namespace qalen
