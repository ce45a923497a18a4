#include "display/display_service.hpp"

#include "base/cp932.hpp"

namespace qalen::display {

DisplayService::DisplayService(platform::Display& screen, EngineGlobals& globals, MessageQueue& queue,
                               ErrorReporter& errors, MessageSink& messages, graphics::LayerService& layers)
    : screen_(screen),
      globals_(globals),
      queue_(queue),
      errors_(errors),
      messages_(messages),
      layers_(layers),
      menus_(errors) {
    registerScalerJobs();
}

bool DisplayService::createWindowRecords() {
    for (WindowRecord& record : state_.windows) {
        const int index = record.index;
        record = WindowRecord{};
        record.index = index;
        record.shown = index == 0 ? 0 : 1;  // windows 1..3 show their set as soon as a script opens them
        record.maximizeAllowed = index == 0 ? 1 : 0;
    }
    return true;
}

bool DisplayService::createMainWindow() {
    DisplayState& d = state_;
    WindowRecord& main = d.windows[0];
    platform::WindowStyle style;
    style.caption = d.framedWindow;
    style.borderless = !d.framedWindow;
    style.resizable = d.resizableFrame;
    style.topMost = d.framedWindow && globals_.screenSaverMode != 0;
    if (!screen_.createWindow(0, cp932::toUtf8(main.title), d.view.viewWidth, d.view.viewHeight, style))
        return false;
    main.exists = true;
    // A window that starts with the focus (as the headless one does) is active from the start; otherwise the
    // activation message says so when the desktop gives the focus.
    main.active = screen_.state(0).active ? 1 : 0;
    return true;
}

void DisplayService::createCaptionMenuWindow() {}
void DisplayService::detectJoysticks() {}

void DisplayService::clearInputState() {
    // The input switches are the scripts' (and stay); everything the player did is forgotten.
    InputState& in = state_.input;
    const std::uint8_t keyboard = in.keyboardEnabled, joystick = in.joystickEnabled, mouse = in.mouseEnabled;
    const auto joysticks = in.joysticks;
    const int joystickCount = in.joystickCount;
    in = InputState{};
    in.keyboardEnabled = keyboard;
    in.joystickEnabled = joystick;
    in.mouseEnabled = mouse;
    in.joysticks = joysticks;
    in.joystickCount = joystickCount;
}

bool DisplayService::enterConfiguredFullScreen(bool wanted) {
    if (!wanted || !state_.windows[0].exists) return true;
    (void)setFullScreen(true, false);
    if (!state_.view.fullScreen) return false;
    screen_.show(0, true);
    return true;
}
GpuDrawingStart DisplayService::initGpuDrawing() {
    return GpuDrawingStart::Ready;
}
void DisplayService::updateCaptionMenuWindow() {}
void DisplayService::showRequestedPopupMenu() {}

void DisplayService::shutdown() {
    // The windows stay until the platform goes: what they show last is the run's screenshot. A full-screen
    // window stays so too; the desktop gets its display mode back when the platform destroys the window.
    screen_.setCursorVisible(true);
}

}  // namespace qalen::display
