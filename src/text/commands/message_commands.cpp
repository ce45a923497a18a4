// The message commands: append text (108), append value (112) and close message (81).
#include <cinttypes>
#include <cstdio>
#include <string>

#include "base/error_codes.hpp"
#include "script/arguments.hpp"
#include "script/script_machine.hpp"
#include "text/commands/text_command_handlers.hpp"
#include "text/text_service.hpp"

namespace qalen::text {

namespace {

int failOn(ScriptMachine& m, AppendResult result) {
    switch (result) {
        case AppendResult::Appended:
            return 0;
        case AppendResult::TooLong:
            m.errors.report(error_code::kMessageTooLong, {}, true);
            return -1;
        case AppendResult::ValueTooLong:
            m.errors.report(error_code::kMessageValueTooLong, {}, true);
            return -1;
    }
    return -1;
}

int commandAppendText(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    std::string_view raw;
    if (const int position = m.args.position(0)) {
        const ArgumentRecord& record = m.args.raw(position);
        if (record.expressionInBounds)
            raw = {reinterpret_cast<const char*>(record.expression.data()), record.expression.size()};
    }
    return failOn(m, m.services.get<TextService>().message().append_text(raw));
}

// The value of the raw argument, written as its evaluator selector says: 1 a decimal integer, 2 a floating
// value with "%f", 3 a text; any other selector an empty text.
bool valueText(ScriptMachine& m, int position, std::string& out) {
    bool ok = true;
    switch (m.args.raw(position).selector) {
        case 1:
            out = std::to_string(argumentInteger(m, position, ok));
            break;
        case 2: {
            const double value = argumentDouble(m, position, ok);
            const int length = std::snprintf(nullptr, 0, "%f", value);
            out.assign(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
            std::snprintf(out.data(), out.size() + 1, "%f", value);
            break;
        }
        case 3:
            out = argumentText(m, position, ok);
            break;
        default:
            out.clear();
            break;
    }
    return ok;
}

int commandAppendValue(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    std::string value;
    if (const int position = m.args.position(0))
        if (!valueText(m, position, value)) return -1;
    return failOn(m, m.services.get<TextService>().message().append_value(value));
}

int commandCloseMessage(ScriptMachine& m) {
    ScriptThread* thread = m.currentThread;
    if (thread != nullptr && thread->image != nullptr && m.currentInstructionRecord != nullptr) {
        // The thread query reads the first two words of the instruction's first argument record; an
        // instruction without one gives 0 and 0 rather than the words of whatever follows it.
        const auto records = thread->image->arguments(*m.currentInstructionRecord);
        thread->messageTag1 = records.empty() ? 0 : records.front().firstWord();
        thread->messageTag2 = records.empty() ? 0 : records.front().secondWord();
    }
    m.services.get<TextService>().message().close();
    if (thread != nullptr) thread->resetPending = true;
    return -1;
}

}  // namespace

void installMessageCommands(CommandTable& table) {
    table.slots[81] = commandCloseMessage;
    table.slots[108] = commandAppendText;
    table.slots[112] = commandAppendValue;
}

}  // namespace qalen::text
