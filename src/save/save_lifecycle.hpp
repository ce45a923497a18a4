// Start-up and shutdown steps of the save subsystem.
//
// Save data is not built yet: these do nothing.
#pragma once

namespace qalen {
class Engine;
}

namespace qalen::save {

// Reads the save-folder choice file beside the game.
void readSaveFolderChoice(Engine& engine);
// Frees every in-memory save row.
void freeMemoryRows(Engine& engine);

}  // namespace qalen::save
