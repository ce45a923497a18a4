#include "display/display_lifecycle.hpp"

#include "core/engine.hpp"
#include "text/cp932.hpp"

namespace qalen::display {

bool createWindowRecords(Engine& engine) {
    for (WindowRecord& record : engine.display.windows) {
        const int index = record.index;
        record = WindowRecord{};
        record.index = index;
        record.shown = index == 0 ? 0 : 1;  // windows 1..3 show their set as soon as a script opens them
    }
    return true;
}

bool createMainWindow(Engine& engine) {
    DisplayState& d = engine.display;
    WindowRecord& main = d.windows[0];
    platform::WindowStyle style;
    style.caption = d.framedWindow;
    style.borderless = !d.framedWindow;
    style.resizable = d.resizableFrame;
    style.topMost = d.framedWindow && engine.globals.screenSaverMode != 0;
    if (!engine.platform.display->createWindow(0, cp932::toUtf8(main.title), d.view.viewWidth,
                                               d.view.viewHeight, style))
        return false;
    main.exists = true;
    // A window that starts with the focus (as the headless one does) is active from the start; otherwise the
    // activation message says so when the desktop gives the focus.
    main.active = engine.platform.display->state(0).active ? 1 : 0;
    return true;
}

void createCaptionMenuWindow(Engine&) {}
void detectJoysticks(Engine&) {}

void clearInputState(Engine& engine) {
    engine.display.input = InputState{};
}

bool enterConfiguredFullScreen(Engine&) {
    return true;
}
int initGpuDrawing(Engine&) {
    return 0;
}
void updateInput(Engine&) {}
void updateCaptionMenuWindow(Engine&) {}
int presentWindow(Engine& engine, int index) {
    // Window 0 shows its frame buffer 1:1 at the view offset; scaling to the client size and the other
    // windows' canvases come with composition.
    if (index != 0) return 0;
    DisplayState& state = engine.display;
    const WindowRecord& record = state.windows[0];
    const ViewGeometry& view = state.view;
    std::size_t needed =
        static_cast<std::size_t>(view.viewWidth) * 4 * static_cast<std::size_t>(view.viewHeight);
    if (!record.exists || view.viewWidth <= 0 || view.viewHeight <= 0 || state.frameBuffer.size() < needed)
        return 0;
    engine.platform.display->present(0, state.frameBuffer.data(), view.viewWidth, view.viewHeight,
                                     view.viewWidth * 4, view.viewOffsetX, view.viewOffsetY);
    return 0;
}
void showRequestedPopupMenu(Engine&) {}

void shutdownDisplay(Engine& engine) {
    // The windows stay until the platform goes: what they show last is the run's screenshot.
    engine.platform.display->setCursorVisible(true);
}

}  // namespace qalen::display
