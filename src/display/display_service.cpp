#include "display/display_service.hpp"

#include "base/cp932.hpp"

namespace qalen::display {

DisplayService::DisplayService(platform::Display& screen, EngineGlobals& globals, MessageQueue& queue,
                               ErrorReporter& errors, graphics::LayerService& layers)
    : screen_(screen), globals_(globals), queue_(queue), layers_(layers), menus_(errors) {
    registerScalerJobs();
}

bool DisplayService::createWindowRecords() {
    for (WindowRecord& record : state_.windows) {
        const int index = record.index;
        record = WindowRecord{};
        record.index = index;
        record.shown = index == 0 ? 0 : 1;  // windows 1..3 show their set as soon as a script opens them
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
    state_.input = InputState{};
}

bool DisplayService::enterConfiguredFullScreen() {
    return true;
}
GpuDrawingStart DisplayService::initGpuDrawing() {
    return GpuDrawingStart::Ready;
}
void DisplayService::updateInput() {}
void DisplayService::updateCaptionMenuWindow() {}
void DisplayService::showRequestedPopupMenu() {}

void DisplayService::shutdown() {
    // The windows stay until the platform goes: what they show last is the run's screenshot.
    screen_.setCursorVisible(true);
}

}  // namespace qalen::display
