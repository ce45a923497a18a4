// The handlers of the variable utility, variable information, math and depth projection commands: each
// prepares its arguments, turns them into the request of its command and runs it.
#include "script/arguments.hpp"
#include "script/commands/depth_projection.hpp"
#include "script/commands/machine_commands.hpp"
#include "script/commands/math_command.hpp"
#include "script/commands/variable_information.hpp"
#include "script/commands/variable_utility.hpp"
#include "script/script_machine.hpp"

namespace qalen {

namespace {

// A value expression the handler evaluates itself; a null expression when the argument is absent.
ExpressionArgument expressionOf(const ArgumentSlots& args, std::uint8_t id) {
    // A position of 0 means the argument is absent.
    const int position = args.position(id);
    if (!position) return {};
    const ArgumentRecord& record = args.raw(position);
    // The compiled expression and its selector go into the request unevaluated; runMathCommand
    // evaluates them through m.evaluator.
    return {record.compiled, record.selector};
}

}  // namespace

int commandMath(ScriptMachine& m) {
    using namespace commands;
    if (prepareArguments(m) != 0) return -1;
    const ArgumentSlots& args = m.args;
    std::optional<VariableRef> target = args.reportOf(kMathTargetId);
    // Without a target there is nothing to store, so the command does nothing and reports no
    // error.
    if (!target) return 0;
    MathRequest request;
    request.target = *target;
    // chooseMathFunction is given only a presence test and picks the function from the ids that
    // are present.
    request.function = chooseMathFunction([&](std::uint8_t id) { return args.has(id); });
    request.a = expressionOf(args, kMathFirstValueId);
    request.b = expressionOf(args, kMathSecondValueId);
    if (args.has(kMathTextId)) request.text = args.text(args.position(kMathTextId));
    return runMathCommand(request, m.evaluator, m.variables, m.mersenneTwister);
}

int commandDepthProjection(ScriptMachine& m) {
    using namespace commands;
    if (prepareArguments(m) != 0) return -1;
    std::optional<VariableRef> integers = m.args.reportOf(kDepthIntegerArrayId);
    std::optional<VariableRef> doubles = m.args.reportOf(kDepthDoubleArrayId);
    // Both arrays must be given; otherwise the command does nothing. Only the variable numbers are
    // passed, not their elements.
    if (!integers || !doubles) return 0;
    return runDepthProjection(m.variables, integers->number, doubles->number);
}

int commandVariableUtility(ScriptMachine& m) {
    using namespace commands;
    if (prepareArguments(m) != 0) return -1;
    const ArgumentSlots& args = m.args;
    auto has = [&](std::uint8_t id) { return args.has(id); };
    std::optional<VariableRef> source = args.reportOf(utility_id::kSource);
    if (!source) return 0;

    VariableUtilityRequest request;
    request.source = *source;
    request.destination = args.reportOf(utility_id::kDestination);
    request.convertNumberText = has(utility_id::kConvertNumberText);
    request.substring = has(utility_id::kSubstring);
    request.deleteText = has(utility_id::kDeleteText);
    // An absent start or length is 0, which by the text rules means the first character and an
    // empty span.
    request.start = args.integerOf(utility_id::kStart).value_or(0);
    request.length = args.integerOf(utility_id::kLength).value_or(0);
    request.fullWidth = has(utility_id::kFullWidth);
    request.halfWidth = has(utility_id::kHalfWidth);
    request.upperAscii = has(utility_id::kUpperAscii);
    request.upperLetters = has(utility_id::kUpperLetters);
    request.lowerAscii = has(utility_id::kLowerAscii);
    request.lowerLetters = has(utility_id::kLowerLetters);
    if (const int resize = args.position(utility_id::kResize))
        request.resize = VariableUtilityRequest::Resize{args.extra(resize), args.integer(resize)};
    // These stay nullopt when absent, which is different from index 0.
    request.insertAt = args.integerOf(utility_id::kInsertElement);
    request.deleteAt = args.integerOf(utility_id::kDeleteElement);
    // The class masks are built only when the reset flag is present.
    if (has(utility_id::kReset)) request.reset = resetClassMasks(has);

    VariableUtilityContext context{m.variables, m.evaluator, &m.loader.definitions(), m.host};
    return runVariableUtility(request, context);
}

int commandVariableInformation(ScriptMachine& m) {
    using namespace commands;
    if (prepareArguments(m) != 0) return -1;
    const ArgumentSlots& args = m.args;
    auto has = [&](std::uint8_t id) { return args.has(id); };
    std::optional<VariableRef> source = args.reportOf(information_id::kSource);
    std::optional<VariableRef> target = args.reportOf(information_id::kTarget);
    if (!source || !target) return 0;

    VariableInformationRequest request;
    request.source = *source;
    request.target = *target;
    // When a question is found, runVariableInformation answers only that question and ignores the
    // lookups.
    request.question = firstPresentQuestion(has);
    request.findValue = has(information_id::kFindValue);
    request.findSmallestText = has(information_id::kFindSmallestText);
    request.firstCharacterCode = has(information_id::kFirstCharacterCode);
    request.integerValue = args.integerOf(information_id::kIntegerValue).value_or(0);
    // The double search value arrives prepared as an integer, like every numeric argument.
    request.doubleValue = static_cast<double>(args.integerOf(information_id::kDoubleValue).value_or(0));
    if (const int text = args.position(information_id::kTextValue)) request.textValue = args.text(text);
    request.start = args.integerOf(information_id::kStartIndex).value_or(0);
    // end is left optional, so the default can be taken from the variable's first dimension later.
    request.end = args.integerOf(information_id::kEndIndex);
    if (request.question == information_id::kFirstByteKind) {
        request.commandName = m.currentCommandName();
        // The argument's name is kept so that the empty-text error can name it.
        const ArgumentRecord& record = args.raw(args.position(information_id::kFirstByteKind));
        if (record.definition) request.firstByteArgumentName = record.definition->name;
    }
    return runVariableInformation(request, m.variables);
}

}  // namespace qalen
