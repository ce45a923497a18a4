// The layer subsystem's script commands and their installation into the script machine.
#pragma once

namespace qalen {
class CommandServices;
struct CommandTable;
}  // namespace qalen

namespace qalen::graphics {

class LayerService;

// Puts the layer commands into the table and provides the layer service their handlers reach.
void installLayerCommands(CommandTable& table, CommandServices& services, LayerService& layers);
// Puts the frame set commands into the table. Their handlers also reach the data files and the support
// libraries, which the engine provides.
void installFrameSetCommands(CommandTable& table);

}  // namespace qalen::graphics
