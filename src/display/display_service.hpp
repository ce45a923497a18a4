// The display subsystem: the four windows, the input the window procedure records, and presentation.
//
// Built from the platform's display, the engine-wide flags, the message queue and the error reporter (of the
// menu tree); the engine owns it. The
// window records, the main window, the input tables and the 1:1 presentation of window 0's frame buffer are
// real; the caption-menu window, joysticks, full screen, GPU drawing, scaled presentation, popup menus and
// the per-frame input update do nothing yet.
#pragma once

#include <functional>
#include <string>

#include "base/engine_globals.hpp"
#include "base/error_report.hpp"
#include "base/message_sink.hpp"
#include "display/display_state.hpp"
#include "display/message_queue.hpp"
#include "display/scale_bilinear.hpp"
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
// How window 0 shows a canvas whose size differs from the view.
enum class MainWindowScaler { Bilinear, Nearest };

class DisplayService {
  public:
    DisplayService(platform::Display& screen, EngineGlobals& globals, MessageQueue& queue,
                   ErrorReporter& errors, MessageSink& messages, graphics::LayerService& layers);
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
    // Switches to full screen when `wanted` (the run's options ask for it) and shows the main window. False
    // when the switch failed.
    bool enterConfiguredFullScreen(bool wanted);
    // Starts GPU drawing when it is selected.
    GpuDrawingStart initGpuDrawing();

    // --- every frame ---
    // Refreshes the key, mouse and joystick state for this frame; `nowMs` is the engine clock's time, which
    // the cursor's auto-hide watch runs on.
    void updateInput(std::uint64_t nowMs);
    // Shows the cursor at once when it is hidden, and stops the auto-hide watch (dialogs call it too).
    void showCursorNow();
    // Shows or hides the caption-menu window by the cursor position (full screen only).
    void updateCaptionMenuWindow();
    // Presents window `index`: what changed of its displayed set's canvas, or all of it (window 0 scaled to
    // the view when the sizes differ).
    PresentOutcome presentWindow(int index);
    MainWindowScaler mainWindowScaler() const;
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

    // --- full screen and the view (full_screen.cpp) ---
    // Enters or leaves full screen: 1 when the state changed (also when entering then failed and went back
    // to the window), 0 when it already was so.
    int setFullScreen(bool on, bool keepMode);
    // Alt+Enter.
    void toggleFullScreen();
    // Sets the view for a screen size (the full-screen view setting, or fitted when maximised), its offset,
    // and the scale buffer of the view size.
    void computeView(int logicalWidth, int logicalHeight, int screenWidth, int screenHeight);
    // The player resized, maximised or restored the main window.
    void mainWindowResized(int clientWidth, int clientHeight);
    void mainWindowMaximized();
    void mainWindowRestored();

    // The answer to the close confirmation and other yes/no questions, when set (tests); otherwise the
    // platform asks.
    using QuestionAnswerer = std::function<bool(const std::string& caption, const std::string& text)>;
    void setQuestionAnswerer(QuestionAnswerer answerer) { answerer_ = std::move(answerer); }

    // Leaves full screen and shows the cursor; the windows stay until the platform goes.
    void shutdown();

  private:
    // The input update (input_update.cpp).
    const WindowRecord& mouseTarget() const;
    void updateMouse();
    void updateKeyboard();
    void updateJoysticks();
    void updateCursorAutoHide(std::uint64_t nowMs);
    void joystickEvent(const platform::InputEvent& event);

    void enterFullScreen(bool keepMode);
    void leaveFullScreen(bool keepMode);
    void failFullScreen(bool keepMode);
    bool reallocateScaleBuffer(int width, int height);
    void updateViewOffset();
    // The next present of the window shows its whole canvas on a cleared client area.
    void repaintWhole(int index);

    bool confirmClose(const WindowRecord& record);
    void destroyWindow(WindowRecord& record);
    void systemClose(WindowRecord& record);
    void systemCommand(WindowRecord& record, std::uint64_t command);
    // Ends the engine after the current frame (the quit that no error report takes back).
    void quitByUser();
    // Presentation (window_presentation.cpp).
    void registerScalerJobs();
    void presentBlack(int index);
    void presentScaled(int index, const graphics::LayerRecord& canvas);

    // The bilinear scaler's column and row tables, kept while the canvas and view sizes stay.
    struct BilinearPlan {
        std::int64_t sourceWidth = -1, sourceHeight = -1;
        BilinearScale scale;
    };

    platform::Display& screen_;
    EngineGlobals& globals_;
    MessageQueue& queue_;
    ErrorReporter& errors_;
    MessageSink& messages_;
    graphics::LayerService& layers_;
    DisplayState state_;
    ObjectTree menus_;
    bool closedByUser_ = false;
    bool captionMenuWindowShown_ = false;
    QuestionAnswerer answerer_;
    BilinearPlan bilinearPlan_;
    std::vector<std::uint32_t> blackRow_;
};

}  // namespace qalen::display
