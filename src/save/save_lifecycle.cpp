/*
 * Start-up and shutdown hooks that take the engine and do nothing.
 */
#include "save/save_lifecycle.hpp"

namespace qalen::save {

void readSaveFolderChoice(Engine&) {}
void freeMemoryRows(Engine&) {}

}  // namespace qalen::save
