// The display subsystem: the four windows, the input the window procedure records, and presentation.
//
// Built from the platform's display, the engine-wide flags, the message queue and the error reporter (of the
// menu tree); the engine owns it. The
// window records, the main window, the input tables and the 1:1 presentation of window 0's frame buffer are
// real; the caption-menu window, joysticks, full screen, GPU drawing, scaled presentation, popup menus and
// the per-frame input update do nothing yet.
#pragma once

#include "base/engine_globals.hpp"
#include "base/error_report.hpp"
#include "display/display_state.hpp"
#include "display/message_queue.hpp"
#include "graphics/layer_service.hpp"
#include "objects/object_tree.hpp"
#include "platform/display.hpp"
#include "platform/input.hpp"

namespace qalen::display {

enum class [[nodiscard]] GpuDrawingStart{
    Ready,        // started, or not selected
    CpuFallback,  // not possible here: CPU drawing takes over
    Fatal,        // the engine must stop
};
enum class [[nodiscard]] PresentOutcome{Continue, CloseRequested};

class DisplayService {
  public:
    DisplayService(platform::Display& screen, EngineGlobals& globals, MessageQueue& queue,
                   ErrorReporter& errors, graphics::LayerService& layers);
    DisplayService(const DisplayService&) = delete;
    DisplayService& operator=(const DisplayService&) = delete;

    DisplayState& state() { return state_; }
    const DisplayState& state() const { return state_; }
    // The menu tree; its root "M0" is made at start-up.
    ObjectTree& menus() { return menus_; }

    // --- start-up ---
    // Sets up the four window records with their defaults. False when memory runs out.
    bool createWindowRecords();
    // Creates the main window (hidden; the first frame shows it when the configuration asks). False on
    // failure.
    bool createMainWindow();
    // Creates the caption-menu window that carries the menus in full screen.
    void createCaptionMenuWindow();
    // Counts the joysticks.
    void detectJoysticks();
    // Clears the key states, counters and mouse values.
    void clearInputState();
    // Switches to full screen when the settings ask for it. False when the switch failed.
    bool enterConfiguredFullScreen();
    // Starts GPU drawing when it is selected.
    GpuDrawingStart initGpuDrawing();

    // --- every frame ---
    // Refreshes the key, mouse and joystick state for this frame.
    void updateInput();
    // Shows or hides the caption-menu window by the cursor position (full screen only).
    void updateCaptionMenuWindow();
    // Presents window `index` (window 0: its frame buffer).
    PresentOutcome presentWindow(int index);
    // Shows a popup menu a script or the window procedure asked for, then posts WM_COMMAND with the choice.
    void showRequestedPopupMenu();

    // --- the window procedure ---
    // Posts the message(s) a platform input event stands for.
    void postInputEvent(const platform::InputEvent& event);
    // Handles one message taken from the queue, as the original's window procedure did. Handled so far:
    // activation, closing (with the close modes), destruction of the main window (which ends the message
    // loop), keys, mouse buttons, movement and the wheel, and menu commands.
    void windowProc(const Message& message);
    // The player closed the main window, or the desktop asked the program to end.
    bool closedByUser() const { return closedByUser_; }

    // Leaves full screen and shows the cursor; the windows stay until the platform goes.
    void shutdown();

  private:
    bool confirmClose(const WindowRecord& record);
    void destroyWindow(WindowRecord& record);
    void systemClose(WindowRecord& record);
    // Ends the engine after the current frame (the quit that no error report takes back).
    void quitByUser();
    // Presentation (window_presentation.cpp).
    void registerScalerJobs();
    void presentBlack(int index);
    void presentScaled(int index, const graphics::LayerRecord& canvas);

    platform::Display& screen_;
    EngineGlobals& globals_;
    MessageQueue& queue_;
    graphics::LayerService& layers_;
    DisplayState state_;
    ObjectTree menus_;
    bool closedByUser_ = false;
};

}  // namespace qalen::display
