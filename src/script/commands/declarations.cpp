// The declaration commands (double, integer and text arrays) and the assignment command: their arguments'
// expressions go to the variable machinery unevaluated, since what is evaluated depends on the variable.
#include "script/arguments.hpp"
#include "script/commands/machine_commands.hpp"
#include "script/script_machine.hpp"

namespace qalen {

namespace {

ExpressionArgument expressionArgument(const ScriptMachine& m, int position) {
    const ArgumentRecord& record = m.args.raw(position);
    return {record.compiled, record.selector};
}

int declare(ScriptMachine& m, ValueKind kind) {
    if (prepareArguments(m) != 0) return -1;
    // The first argument record names the variable and its shape, the second gives the value.
    if (m.args.count() < 2) return 0;
    const int shape = 1;
    const int value = 2;
    return m.assignments.declare(kind, *m.args.raw(shape).compiled, expressionArgument(m, value));
}

}  // namespace

int commandDeclareDoubles(ScriptMachine& m) {
    return declare(m, ValueKind::Double);
}

int commandDeclareIntegers(ScriptMachine& m) {
    return declare(m, ValueKind::Integer);
}

int commandDeclareTexts(ScriptMachine& m) {
    return declare(m, ValueKind::Text);
}

int commandAssign(ScriptMachine& m) {
    // An assignment of numbers decoded at load time runs directly: its two raw arguments need no
    // preparation.
    if (const FastAssignment* fast = m.currentInstructionRecord->fastAssignment)
        if (const std::optional<int> done = m.assignments.assignFast(*fast)) return *done;
    if (prepareArguments(m) != 0) return -1;
    // The first argument record names the target (its extra byte is the operator), the second the value.
    if (m.args.count() < 2) return 0;
    const int target = 1;
    const int value = 2;
    return m.assignments.assign(expressionArgument(m, target), m.args.extra(target),
                                expressionArgument(m, value));
}

}  // namespace qalen
