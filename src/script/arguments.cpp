#include "script/arguments.hpp"

#include "base/error_codes.hpp"
#include "script/command_catalogue.hpp"
#include "script/script_machine.hpp"

namespace qalen {

namespace {

struct Range {
    std::uint32_t min;
    std::uint32_t max;
};
// Check kinds 3..23: accepted ranges of the low 32 bits.
constexpr Range kRanges[] = {
    {0, 1},      {0, 2},    {0, 3},    {1, 3},    {0, 4},    {0, 8},     {1, 8},
    {0, 15},     {0, 18},   {0, 256},  {1, 256},  {0, 512},  {0, 1024},  {1, 1024},
    {128, 1024}, {0, 2048}, {1, 2048}, {0, 8192}, {1, 8192}, {16, 8192}, {128, 8192},
};

bool withinRange(std::uint32_t low, std::uint32_t min, std::uint32_t max) {
    return static_cast<std::uint32_t>(low - min) <= static_cast<std::uint32_t>(max - min);
}

const CompiledExpression& expressionOf(const ArgumentRecord& record) {
    return *record.compiled;  // never null in a decoded script
}

std::uint8_t valueTypeOf(const ArgumentRecord& record) {
    return record.definition ? record.definition->valueType : kValueRaw;
}

}  // namespace

bool checkArgumentValue(ScriptMachine& m, const ArgumentRecord& record, std::int64_t value) {
    const std::uint8_t kind = record.definition ? record.definition->checkKind : 0;
    const auto low = static_cast<std::uint32_t>(value);
    auto fail = [&](int code, std::vector<ErrorArg> extra) {
        std::vector<ErrorArg> args = {m.currentCommandName(), record.definition->name, value};
        args.insert(args.end(), extra.begin(), extra.end());
        m.errors.report(code, args, true);
        return false;
    };
    switch (kind) {
        case 1:
            return value >= 0 || fail(error_code::kArgumentBelowMinimum, {std::int64_t{0}});
        case 2:
            return value >= 1 || fail(error_code::kArgumentBelowMinimum, {std::int64_t{1}});
        case 24:
            return static_cast<std::uint32_t>(low + 1) <= 0x1000000u ||
                   fail(error_code::kArgumentColourOrNone, {});
        case 25:
            return low <= 0xFFFFFFu || fail(error_code::kArgumentColour, {});
        case 26:
        case 27: {
            const int size = kind == 26 ? m.host.mainWindowWidth() : m.host.mainWindowHeight();
            const auto max = static_cast<std::uint32_t>(size - 1);
            return withinRange(low, 0, max) || fail(error_code::kArgumentOutOfRange,
                                                    {std::int64_t{0}, static_cast<std::int64_t>(size) - 1});
        }
        case 28:
            if (value < 0) return fail(error_code::kNegativeSwitch, {});
            return value <= 3 || fail(error_code::kSwitchTooLarge, {std::int64_t{3}});
        default:
            if (kind >= 3 && kind <= 23) {
                const Range r = kRanges[kind - 3];
                return withinRange(low, r.min, r.max) ||
                       fail(error_code::kArgumentOutOfRange, {std::int64_t{r.min}, std::int64_t{r.max}});
            }
            return true;  // kind 0, and kinds the engine does not know, accept every value
    }
}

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
        a.count_ = position;
        if (!record.definition) {
            // An argument id the command does not define (a forged or mismatched file): nothing can say how
            // to evaluate it.
            m.errors.report(error_code::kUndefinedArgument, {m.currentCommandName(), std::int64_t{record.id}},
                            true);
            return -1;
        }
        if (a.map_[record.id] == 0) a.mapped_.push_back(record.id);
        a.map_[record.id] = static_cast<std::uint8_t>(position);

        // A jump's label resolved at load time carries the label number instead of an expression.
        if (ins->command == kJumpCommand && record.jumpResolved()) continue;

        switch (record.definition->valueType) {
            case kValueNumeric:
                slot.value = m.evaluator.evalNumeric(record.selector, expressionOf(record));
                break;
            case kValueText:
                if (slot.text.capacity() < 4096) slot.text.reserve(4096);
                if (standardTextEvaluator)
                    m.evaluator.evalText(slot.text, expressionOf(record));
                else
                    m.evaluator.evalTextBySelector(record.selector, slot.text, expressionOf(record));
                break;
            default:
                continue;  // raw: the handler evaluates it itself
        }
        slot.report = m.evaluator.report();
        if (m.evaluator.status() == EvalStatus::Failed) return -1;
        if (record.definition->valueType == kValueNumeric && !checkArgumentValue(m, record, slot.value))
            return -1;
    }
    return 0;
}

std::int64_t argumentInteger(ScriptMachine& m, int position, bool& ok) {
    const ArgumentSlot& slot = m.args.slot(position);
    if (valueTypeOf(*slot.record) == kValueNumeric) return slot.value;
    const std::int64_t v = m.evaluator.evalNumeric(slot.record->selector, expressionOf(*slot.record));
    if (m.evaluator.status() == EvalStatus::Failed) ok = false;
    return v;
}

double argumentDouble(ScriptMachine& m, int position, bool& ok) {
    const ArgumentSlot& slot = m.args.slot(position);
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
