#include "graphics/layer_commands.hpp"

#include "graphics/layer_command.hpp"
#include "graphics/layer_service.hpp"
#include "script/arguments.hpp"
#include "script/command_rows.hpp"
#include "script/script_machine.hpp"

namespace qalen::graphics {

namespace {

std::optional<std::string> textArgument(const ArgumentSlots& args, std::uint8_t id) {
    if (!args.has(id)) return std::nullopt;
    return std::string(args.text(args.position(id)));
}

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
    request.path = textArgument(args, argumentId("layer", "path")).value_or("");
    for (std::size_t id = 1; id < LayerRequest::kArguments; ++id) {
        if (isTextArgument(id) || !args.has(static_cast<std::uint32_t>(id))) continue;
        const int position = args.position(static_cast<std::uint32_t>(id));
        request.numbers[id] = OperatedValue{args.extra(position), args.integer(position)};
    }
    request.file = textArgument(args, argumentId("layer", "file"));
    request.share = textArgument(args, argumentId("layer", "share"));
    request.alphaSource = textArgument(args, argumentId("layer", "alphasource"));
    request.maskPath = textArgument(args, argumentId("layer", "mask"));
    request.secondName = textArgument(args, argumentId("layer", "name2"));
    LayerCommandContext context{m.errors, layers.messages(), m.commandSwitches[1] != 0, layers.frame(),
                                [&m] { m.host.requestQuit(); }};
    return run_layer_command(layers, context, request);
}

}  // namespace

void installLayerCommands(CommandTable& table, CommandServices& services, LayerService& layers) {
    table.slots[commandId("layer")] = commandLayer;
    services.provide(layers);
}

}  // namespace qalen::graphics
