#include "display/display_service.hpp"

namespace qalen::display {

namespace {

using platform::InputEvent;

// Windows' ids for the extra mouse buttons (high word of wParam of WM_XBUTTONDOWN/UP).
constexpr std::uint64_t kXButton1 = 1, kXButton2 = 2;

bool validWindow(int index) {
    return index >= 0 && index < kWindowCount;
}

void postMouseButton(MessageQueue& queue, const InputEvent& event, bool down) {
    const std::int64_t position = makeLParam(event.x, event.y);
    switch (event.button) {
        case 0:
            queue.post(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, event.window, 0, position);
            break;
        case 1:
            queue.post(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, event.window, 0, position);
            break;
        case 2:
            queue.post(down ? WM_MBUTTONDOWN : WM_MBUTTONUP, event.window, 0, position);
            break;
        case 3:
        case 4:
            queue.post(down ? WM_XBUTTONDOWN : WM_XBUTTONUP, event.window,
                       (event.button == 3 ? kXButton1 : kXButton2) << 16, position);
            break;
        default:
            break;
    }
}

}  // namespace

// The engine's own dialogs are not built yet, so nothing asks the player: the close goes ahead as if
// confirmed.
bool DisplayService::confirmClose(const WindowRecord&) {
    return true;
}

// DestroyWindow, with the WM_DESTROY it sends.
void DisplayService::destroyWindow(WindowRecord& record) {
    if (!record.exists) return;
    screen_.destroyWindow(record.index);
    record.exists = false;
    record.active = 0;
    if (record.index != 0) return;
    // The main window's end ends the message loop, except when only the window is to close. An engine that is
    // stopping ends its loop anyway: nothing else would ever post the quit message, and the loop would wait
    // for it forever.
    if (record.closeMode != CloseMode::WindowOnly || globals_.quitting()) queue_.postQuit(0);
}

void DisplayService::systemClose(WindowRecord& record) {
    switch (record.closeMode) {
        case CloseMode::RaiseEvent:
            state_.input.closeRequested = 1;  // refused: the scripts decide
            return;
        case CloseMode::Confirm:
            globals_.frameSuspended = 1;
            if (!confirmClose(record)) {
                globals_.frameSuspended = 0;
                return;
            }
            globals_.frameSuspended = 0;
            [[fallthrough]];
        case CloseMode::Stop:
            quitByUser();
            destroyWindow(record);
            return;
        case CloseMode::WindowOnly:
            destroyWindow(record);
            return;
    }
}

void DisplayService::quitByUser() {
    closedByUser_ = true;
    globals_.quitLatched = 1;
}

void DisplayService::postInputEvent(const InputEvent& event) {
    if (!validWindow(event.window)) return;
    MessageQueue& queue = queue_;
    switch (event.type) {
        case InputEvent::Type::Quit:
            // The desktop asks the program to end (log-out, a signal): close the main window without asking.
            quitByUser();
            queue.post(WM_CLOSE, 0);
            break;
        case InputEvent::Type::Close:
            queue.post(WM_SYSCOMMAND, event.window, SC_CLOSE);
            break;
        case InputEvent::Type::Activate:
            queue.post(WM_ACTIVATE, event.window, WA_ACTIVE);
            break;
        case InputEvent::Type::Deactivate:
            queue.post(WM_ACTIVATE, event.window, WA_INACTIVE);
            break;
        case InputEvent::Type::KeyDown:
            queue.post(WM_KEYDOWN, event.window, static_cast<std::uint64_t>(event.key));
            break;
        case InputEvent::Type::KeyUp:
            queue.post(WM_KEYUP, event.window, static_cast<std::uint64_t>(event.key));
            break;
        case InputEvent::Type::MouseMove:
            queue.post(WM_MOUSEMOVE, event.window, 0, makeLParam(event.x, event.y));
            break;
        case InputEvent::Type::MouseDown:
            postMouseButton(queue, event, true);
            break;
        case InputEvent::Type::MouseUp:
            postMouseButton(queue, event, false);
            break;
        case InputEvent::Type::MouseWheel:
            queue.post(WM_MOUSEWHEEL, event.window,
                       static_cast<std::uint64_t>(static_cast<std::uint16_t>(event.wheel)) << 16,
                       makeLParam(event.x, event.y));
            break;
        default:
            break;  // sizing, text, joysticks, dropped files and caption buttons come with the display work
    }
}

void DisplayService::windowProc(const Message& message) {
    if (!validWindow(message.window)) return;
    WindowRecord& record = state_.windows[message.window];
    InputState& input = state_.input;
    globals_.windowBusy = 1;
    switch (message.id) {
        case WM_ACTIVATE:
            record.active = lowWord(message.wParam) != 0 ? 1 : 0;
            break;
        case WM_KEYDOWN:
            input.lastKey = message.wParam;
            break;
        case WM_MOUSEMOVE:
            input.mouseMoved = 128;
            break;
        case WM_LBUTTONDOWN:
            input.lastButton = 1;
            input.mouseLeft = 128;
            break;
        case WM_RBUTTONDOWN:
            input.lastButton = 2;
            input.mouseRight = 128;
            break;
        case WM_MBUTTONDOWN:
            input.lastButton = 4;
            input.mouseMiddle = 128;
            break;
        case WM_MOUSEWHEEL:
            input.wheelDelta = highWord(message.wParam);
            break;
        case WM_COMMAND:
            input.menuCommand = static_cast<std::uint16_t>(message.wParam & 0xFFFF);
            break;
        case WM_SYSCOMMAND:
            if ((message.wParam & 0xFFF0) == SC_CLOSE) systemClose(record);
            break;
        case WM_CLOSE:
            destroyWindow(record);
            break;
        default:
            break;
    }
    globals_.windowBusy = 0;
}

}  // namespace qalen::display
