// Start-up, per-frame and shutdown steps of the windows and the input state.
//
// The window records, the main window, the input tables and the 1:1 presentation of window 0's frame buffer
// are real; the caption-menu window, joysticks, full screen, GPU drawing, scaled presentation, popup menus and
// the per-frame input update belong to the display subsystem and do nothing yet.
#pragma once

namespace qalen {
class Engine;
}

namespace qalen::display {

// Sets up the four window records with their defaults. False when memory runs out.
bool createWindowRecords(Engine& engine);
// Creates the main window (hidden; the first frame shows it when the configuration asks). False on failure.
bool createMainWindow(Engine& engine);
// Creates the caption-menu window that carries the menus in full screen.
void createCaptionMenuWindow(Engine& engine);
// Counts the joysticks.
void detectJoysticks(Engine& engine);
// Clears the key states, counters and mouse values.
void clearInputState(Engine& engine);
// Switches to full screen when the settings ask for it. False when the switch failed.
bool enterConfiguredFullScreen(Engine& engine);
// Starts GPU drawing when it is selected: 0 = done (or not selected), 1 = not possible (CPU drawing takes
// over), -1 = fatal.
int initGpuDrawing(Engine& engine);
// Refreshes the key, mouse and joystick state for this frame.
void updateInput(Engine& engine);
// Shows or hides the caption-menu window by the cursor position (full screen only).
void updateCaptionMenuWindow(Engine& engine);
// Presents window `index` (window 0: its frame buffer). Non-zero when the window asks to close.
int presentWindow(Engine& engine, int index);
// Shows a popup menu a script or the window procedure asked for, then posts WM_COMMAND with the choice.
void showRequestedPopupMenu(Engine& engine);
// Leaves full screen and shows the cursor; the windows stay until the platform goes.
void shutdownDisplay(Engine& engine);

}  // namespace qalen::display
