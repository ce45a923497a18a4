/*
 * Script handlers for the layer, layerdelete and layerinfo commands. Each handler first prepares
 * the machine's argument slots and returns -1 if that fails. It then builds a request from the
 * slots and passes it to the layer functions. Those functions reach the LayerService through
 * m.services, which only works after installLayerCommands has provided it. A layerinfo answer is
 * written into its result variable according to its kind.
 */
#include "graphics/layer_commands.hpp"

#include "graphics/layer_command.hpp"
#include "graphics/layer_query.hpp"
#include "graphics/layer_service.hpp"
#include "script/arguments.hpp"
#include "script/command_rows.hpp"
#include "script/result_store.hpp"
#include "script/script_machine.hpp"

namespace qalen::graphics {

namespace {

// These ids are read separately as strings, so the numeric loop skips them. The ids are looked up
// again on every call.
bool isTextArgument(std::size_t id) {
    for (std::string_view name : {"path", "name2", "file", "share", "alphasource", "mask"})
        if (id == argumentId("layer", name)) return true;
    return false;
}

int commandLayer(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    LayerService& layers = m.services.get<LayerService>();
    const ArgumentSlots& args = m.args;
    LayerRequest request;
    request.commandName = m.currentCommandName();
    request.path = args.textOf(argumentId("layer", "path")).value_or("");
    // Id 0 is the path, so the loop starts at 1. Each numeric argument keeps its operator, taken
    // from the slot's extra value, so the command can apply it to the current value.
    for (std::size_t id = 1; id < LayerRequest::kArguments; ++id) {
        if (isTextArgument(id) || !args.has(static_cast<std::uint32_t>(id))) continue;
        const int position = args.position(static_cast<std::uint32_t>(id));
        request.numbers[id] = OperatedValue{args.extra(position), args.integer(position)};
    }
    request.file = args.textOf(argumentId("layer", "file"));
    request.share = args.textOf(argumentId("layer", "share"));
    request.alphaSource = args.textOf(argumentId("layer", "alphasource"));
    request.maskPath = args.textOf(argumentId("layer", "mask"));
    request.secondName = args.textOf(argumentId("layer", "name2"));
    // Command switch 1 becomes the missing-layer warning. The quit callback captures the machine
    // by reference, so it is only valid while the machine lives.
    LayerCommandContext context{m.errors, layers.messages(), m.commandSwitches[1] != 0, layers.frame(),
                                [&m] { m.host.requestQuit(); }};
    return run_layer_command(layers, context, request);
}

// numberedName joins the path and number arguments. If neither is given, the name is empty.
int commandLayerDelete(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    return delete_layer(
        m.services.get<LayerService>(), m.errors,
        m.args.numberedName(argumentId("layerdelete", "path"), argumentId("layerdelete", "number"))
            .value_or(""));
}

int commandLayerQuery(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    const ArgumentSlots& args = m.args;
    LayerQueryRequest request;
    request.commandName = m.currentCommandName();
    request.path =
        args.numberedName(argumentId("layerinfo", "path"), argumentId("layerinfo", "number")).value_or("");
    constexpr std::uint8_t kResult = argumentId("layerinfo", "result");
    // Ids 0 and 1 make up the path. The result id names a variable to write, not a number, so it
    // is skipped.
    for (std::size_t id = 2; id < LayerQueryRequest::kArguments; ++id)
        if (id != kResult && args.has(static_cast<std::uint32_t>(id)))
            request.numbers[id] = args.integer(args.position(static_cast<std::uint32_t>(id)));
    // A cursor is passed only when the host reports one.
    if (const std::optional<CursorPoint> cursor = m.host.cursorPosition())
        request.cursor = std::pair<std::int64_t, std::int64_t>{cursor->x, cursor->y};
    const LayerQueryAnswer answer = query_layer(m.services.get<LayerService>(), m.errors, request);
    if (answer.kind == LayerQueryAnswer::Kind::Failed) return -1;
    // Without a result argument, the query still runs and can report errors, but its answer is
    // discarded.
    if (!args.has(kResult)) return 0;
    const VariableRef& target = args.report(args.position(kResult));
    switch (answer.kind) {
        case LayerQueryAnswer::Kind::Integer:
            return storeIntegerResult(m.variables, target, answer.integer) ? 0 : -1;
        case LayerQueryAnswer::Kind::Text:
            return storeTextResult(m.variables, target, answer.text) ? 0 : -1;
        // An Empty answer, meaning the layer does not exist, clears the variable to its empty
        // value.
        default:
            return clearResult(m.variables, target) ? 0 : -1;
    }
}

}  // namespace

void installLayerCommands(CommandTable& table, CommandServices& services, LayerService& layers) {
    table.slots[commandId("layer")] = commandLayer;
    table.slots[commandId("layerdelete")] = commandLayerDelete;
    table.slots[commandId("layerinfo")] = commandLayerQuery;
    // This is what the handlers' m.services.get<LayerService>() finds.
    services.provide(layers);
}

}  // namespace qalen::graphics
