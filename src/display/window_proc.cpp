#include "display/display_service.hpp"
#include "display/dropped_files.hpp"
#include "display/key_counters.hpp"

#include <mutex>
#include <string_view>

#include "base/cp932.hpp"

namespace qalen::display {

namespace {

using platform::InputEvent;

// Windows' ids for the extra mouse buttons (high word of wParam of WM_XBUTTONDOWN/UP).
constexpr std::uint64_t kXButton1 = 1, kXButton2 = 2;
// lParam bit 30 of a key message: the key was already down (auto-repeat).
constexpr std::int64_t kRepeatBit = std::int64_t{1} << 30;
constexpr std::uint64_t kVkReturn = 0x0D;

void releaseButton(display::InputState& input, std::uint8_t bit, std::uint8_t& value) {
    input.buttonsHeld &= static_cast<std::uint8_t>(~bit);
    if ((input.buttonsPressedSinceUpdate & bit) == 0) value = 0;
}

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

// "Quit now, OK?" with the window's title as the caption. The engine's own dialogs are not built yet: a
// test's answerer or the platform's box asks.
bool DisplayService::confirmClose(const WindowRecord& record) {
    static constexpr std::string_view kQuitQuestion = "終了します。よろしいですか？";
    showCursorNow();
    if (state_.cursor.request == 1) screen_.setCursorVisible(true);
    state_.cursor.request = 0;
    if (answerer_) return answerer_(record.title, cp932::fromUtf8(kQuitQuestion, '?').value_or(""));
    return screen_.askYesNo(record.index, cp932::toUtf8(record.title), std::string(kQuitQuestion));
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

void DisplayService::systemCommand(WindowRecord& record, std::uint64_t command) {
    InputState& input = state_.input;
    const auto windowNumber = static_cast<std::uint8_t>(record.index + 1);
    switch (command) {
        case SC_CLOSE:
            systemClose(record);
            break;
        case SC_MINIMIZE:
            input.minimizeRequested = windowNumber;
            if (!record.minimizeAllowed) screen_.activate(record.index);  // refused: undone
            break;
        case SC_MAXIMIZE:
            input.maximizeRequested = windowNumber;
            if (!record.maximizeAllowed) {
                screen_.activate(record.index);  // refused: undone (restored)
            } else if (record.index == 0) {
                mainWindowMaximized();
            }
            break;
        case SC_RESTORE:
            if (record.index == 0) mainWindowRestored();
            break;
        default:
            break;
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
            // A key pressed with Alt held is a system key.
            queue.post(event.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, event.window,
                       static_cast<std::uint64_t>(event.key), event.repeat ? kRepeatBit : 0);
            break;
        case InputEvent::Type::Minimize:
            queue.post(WM_SYSCOMMAND, event.window, SC_MINIMIZE);
            break;
        case InputEvent::Type::Maximize:
            queue.post(WM_SYSCOMMAND, event.window, SC_MAXIMIZE);
            break;
        case InputEvent::Type::Restore:
            queue.post(WM_SYSCOMMAND, event.window, SC_RESTORE);
            break;
        case InputEvent::Type::Resize:
            queue.post(WM_SIZE, event.window, 0, makeLParam(event.x, event.y));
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
        case InputEvent::Type::DropFiles: {
            // The list the scripts read is replaced as a whole, under the engine lock.
            std::vector<std::string> names = droppedFileNames(event.files);
            std::lock_guard<std::recursive_mutex> lock(globals_.engineLock);
            state_.input.droppedCount = static_cast<std::int64_t>(names.size());
            state_.input.droppedFiles = std::move(names);
            break;
        }
        case InputEvent::Type::JoystickAdded:
        case InputEvent::Type::JoystickRemoved:
        case InputEvent::Type::JoystickAxis:
        case InputEvent::Type::JoystickButton:
            joystickEvent(event);  // polled by the input update, as the original polled its joysticks
            break;
        default:
            break;  // sizing, text, dropped files and caption buttons come with the display work
    }
}

void DisplayService::joystickEvent(const InputEvent& event) {
    if (event.device < 0 || event.device >= kJoystickCount) return;
    InputState& in = state_.input;
    JoystickState& js = in.joysticks[static_cast<std::size_t>(event.device)];
    switch (event.type) {
        case InputEvent::Type::JoystickAdded:
            if (!js.connected) ++in.joystickCount;
            js = JoystickState{};
            js.connected = true;
            break;
        case InputEvent::Type::JoystickRemoved:
            if (js.connected) --in.joystickCount;
            js = JoystickState{};
            break;
        case InputEvent::Type::JoystickAxis:
            // The first stick and the first hat (a pad's cross) move the one stick the engine reads.
            if (event.axis == 0 || event.axis == platform::kJoystickHatAxis)
                js.x = joystickPosition(event.value);
            if (event.axis == 1 || event.axis == platform::kJoystickHatAxis + 1)
                js.y = joystickPosition(event.value);
            break;
        case InputEvent::Type::JoystickButton:
            if (event.button >= 0 && event.button < kJoystickButtons) {
                const std::uint32_t bit = 1u << event.button;
                js.buttons = event.pressed ? js.buttons | bit : js.buttons & ~bit;
            }
            break;
        default:
            break;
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
            input.buttonsHeld |= 1;
            input.buttonsPressedSinceUpdate |= 1;
            break;
        case WM_RBUTTONDOWN:
            input.lastButton = 2;
            input.mouseRight = 128;
            input.buttonsHeld |= 2;
            input.buttonsPressedSinceUpdate |= 2;
            break;
        case WM_MBUTTONDOWN:
            input.lastButton = 4;
            input.mouseMiddle = 128;
            input.buttonsHeld |= 4;
            input.buttonsPressedSinceUpdate |= 4;
            break;
        // The original never released its mouse values; here a button reads up once it is let go, but not
        // before an update has seen its press.
        case WM_LBUTTONUP:
            releaseButton(input, 1, input.mouseLeft);
            break;
        case WM_RBUTTONUP:
            releaseButton(input, 2, input.mouseRight);
            break;
        case WM_MBUTTONUP:
            releaseButton(input, 4, input.mouseMiddle);
            break;
        case WM_MOUSEWHEEL:
            input.wheelDelta = highWord(message.wParam);
            break;
        case WM_COMMAND:
            input.menuCommand = static_cast<std::uint16_t>(message.wParam & 0xFFFF);
            break;
        case WM_SYSKEYDOWN:
            // Alt+Enter switches the main window between full screen and the window, as players expect of
            // every engine of this kind. F10 and Alt alone open nothing.
            if (message.wParam == kVkReturn && (message.lParam & kRepeatBit) == 0) toggleFullScreen();
            break;
        case WM_SIZE:
            if (message.window == 0)
                mainWindowResized(static_cast<std::uint16_t>(message.lParam & 0xFFFF),
                                  static_cast<std::uint16_t>((message.lParam >> 16) & 0xFFFF));
            break;
        case WM_SYSCOMMAND:
            systemCommand(record, message.wParam & 0xFFF0);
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
