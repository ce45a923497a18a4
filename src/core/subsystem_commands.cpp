/*
 * Each subsystem is joined to the script machine here. An image loader is registered with the
 * layer service, then the graphics, text, sound, animation and save installers run and the input
 * variables are defined. Each installer gets the machine's command table, and some also get the
 * service registry or system variables, plus the engine service they work on.
 */
#include "core/subsystem_commands.hpp"

#include "core/engine.hpp"
#include "data/data_files.hpp"
#include "display/input_variables.hpp"
#include "graphics/image_loader.hpp"
#include "graphics/image_operation_command.hpp"
#include "graphics/layer_commands.hpp"
#include "graphics/layer_service.hpp"
#include "plugins/animation_command.hpp"
#include "save/save_command_handlers.hpp"
#include "save/save_service.hpp"
#include "script/script_machine.hpp"
#include "sound/commands/sound_commands.hpp"
#include "text/commands/text_commands.hpp"

namespace qalen {

void installSubsystemCommands(Engine& engine, ScriptMachine& machine) {
    // One line per subsystem that owns commands, in the order of the modules (lower first).
    graphics::LayerService& layers = engine.layers();
    // The loader captures the engine and the layer service by reference, so both must outlive any
    // call. The decode context is rebuilt on each call from the layer service's current allocator
    // and workers, and only ImageLoadResult::Loaded counts as success.
    layers.setImageLoader([&engine, &layers](graphics::LayerRecord& record, std::string_view name,
                                             std::string_view commandName) {
        const graphics::DecodeContext context{layers.allocator(), engine.errors(), engine.sink,
                                              layers.workers(), engine.supportLibraries};
        return graphics::load_image(context, *engine.dataFiles, record, name, commandName) ==
               graphics::ImageLoadResult::Loaded;
    });
    graphics::installLayerCommands(machine.commands, machine.services, layers);
    graphics::installFrameSetCommands(machine.commands);
    graphics::installImageOperationCommand(machine.commands, machine.services, engine.cRuntimeRandom);
    // The data files and support libraries enter the registry after the graphics installers have
    // run and before the text, sound and save installers run.
    machine.services.provide(*engine.dataFiles);
    machine.services.provide(engine.supportLibraries);
    text::installTextCommands(machine.commands, machine.services, machine.variables.system(), engine.text());
    sound::installSoundCommands(machine.commands, machine.services, engine.sound());
    plugins::installAnimationCommand(machine.commands);
    save::installSaveCommands(machine.commands, machine.services, machine.variables.system(), engine.saves());
    display::defineInputVariables(machine.variables.system(), engine.display(), machine.keyMap);
}

}  // namespace qalen
