// The per-window cursor positions, refreshed before each frame.
#pragma once

namespace qalen {

class Engine;

// Reads the keyboard while any engine window is active (clears every key state otherwise, and then does
// nothing more), and stores each window's cursor position in its logical coordinates with the outside and
// outside-margin flags. A window that does not exist gets (0, 0) and both flags.
void updateCursorPositions(Engine& engine);

}  // namespace qalen
