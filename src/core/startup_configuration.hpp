// Start-up's reading of the two configuration files and what their values set up.
#pragma once

namespace qalen {

class Engine;

// The player's qvcfg.dat in the game folder (absent: nothing changes).
void readUserSettingsFile(Engine& engine);

// qvbin\qvcfg.qbn through the data-file lookup, then the main window's size, title and style and the
// frame-thread switch from it. 0 = read; -1 = missing or unreadable; 1 = invalid (both already reported).
int loadConfigurationFile(Engine& engine);

}  // namespace qalen
