// The save subsystem: the save folder, save files and the in-memory save rows.
//
// Not built yet: start-up and shutdown do nothing.
#pragma once

namespace qalen::save {

class SaveService {
  public:
    // Reads the save-folder choice file beside the game.
    void readSaveFolderChoice() {}
    // Frees every in-memory save row.
    void freeMemoryRows() {}
};

}  // namespace qalen::save
