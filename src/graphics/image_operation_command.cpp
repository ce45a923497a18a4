/*
 * Builds an ImageOperationRequest and an ImageOperationContext from the script machine's arguments
 * and services, and returns what run_image_operation returns. The source and destination names are
 * read as text, each joined with its number argument, and so is the text argument; every other id
 * below 71 is read as an integer into the numbers array. The context borrows the machine's error
 * reporter, the layer service's message sink and frame, and the C run-time generator. The text
 * drawing service is looked up with find, so it may be null.
 */
#include "graphics/image_operation_command.hpp"

#include "graphics/image_operation.hpp"
#include "graphics/layer_service.hpp"
#include "script/arguments.hpp"
#include "script/command_rows.hpp"
#include "script/script_machine.hpp"

namespace qalen::graphics {

namespace {

bool isTextArgument(std::size_t id) {
    return id <= 3 || id == 11;
}

int commandImageOperation(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    const ArgumentSlots& args = m.args;
    ImageOperationRequest request;
    request.commandName = m.currentCommandName();
    request.source = args.numberedName(argumentId("image", "source"), argumentId("image", "sourcenumber"));
    const std::array<std::pair<std::string_view, std::string_view>, 3> destinations{
        {{"dest1", "dest1number"}, {"dest2", "dest2number"}, {"dest3", "dest3number"}}};
    for (std::size_t i = 0; i < destinations.size(); ++i)
        request.destinations[i] = args.numberedName(argumentId("image", destinations[i].first),
                                                    argumentId("image", destinations[i].second));
    request.text = args.textOf(argumentId("image", "text"));
    for (std::size_t id = 0; id < ImageOperationRequest::kArguments; ++id)
        if (!isTextArgument(id)) request.numbers[id] = args.integerOf(static_cast<std::uint32_t>(id));
    ImageOperationContext context{m.errors, m.services.get<LayerService>().messages(),
                                  m.services.get<CRuntimeRandom>(), m.services.find<TextDrawing>(),
                                  m.services.get<LayerService>().frame()};
    return run_image_operation(m.services.get<LayerService>(), context, request);
}

}  // namespace

void installImageOperationCommand(CommandTable& table, CommandServices& services, CRuntimeRandom& random) {
    table.slots[commandId("image")] = commandImageOperation;
    services.provide(random);
}

}  // namespace qalen::graphics
