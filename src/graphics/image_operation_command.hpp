// The image operation command's installation into the script machine.
#pragma once

namespace qalen {
class CommandServices;
class CRuntimeRandom;
struct CommandTable;
}  // namespace qalen

namespace qalen::graphics {

// Puts the image operation command into the table and provides the C run-time generator its pixel shuffle
// draws from. Its handler also reaches the layer service (installLayerCommands provides it) and, when the
// text subsystem provides one, the TextDrawing service.
void installImageOperationCommand(CommandTable& table, CommandServices& services, CRuntimeRandom& random);

}  // namespace qalen::graphics
