/*
 * Turns SDL events into engine InputEvents, one per poll, and keeps the state that queries need: a
 * 256-entry key table, open devices in up to kMaxJoysticks slots, cross bits per controller, and
 * the files gathered during a drop. Windows and mouse coordinates are resolved through the
 * SdlDisplay, which also receives resize and expose notices so its kept picture follows the
 * window. A hat motion yields two axis events. The second is held in pendingHatAxis_, and the next
 * poll returns it before asking SDL for more.
 */
#include "platform/sdl/sdl_input.hpp"

#include <filesystem>
#include <system_error>

#include "platform/sdl/virtual_keys.hpp"

namespace qalen::platform {
namespace {

// SDL's button numbers to the engine's: 0 left, 1 right, 2 middle, 3 and 4 the extra buttons.
int engineButton(std::uint8_t sdlButton) {
    // Any other button gives -1, which translate drops.
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
    }
}

int hatAxisValue(bool negative, bool positive) {
    // When both directions are set, the negative one wins.
    return negative ? -32768 : positive ? 32767 : 0;
}

}  // namespace

SdlInput::~SdlInput() {
    for (int i = 0; i < kMaxJoysticks; ++i) {
        // A controller's joystick came from the controller, so only the controller is closed.
        if (controllers_[i])
            SDL_GameControllerClose(controllers_[i]);
        else if (joysticks_[i])
            SDL_JoystickClose(joysticks_[i]);
    }
}

bool SdlInput::poll(InputEvent& event) {
    // The vertical half of a hat motion goes out before any new SDL event.
    if (pendingHatAxis_) {
        event = std::move(*pendingHatAxis_);
        pendingHatAxis_.reset();
        return true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Each SDL event starts from a fresh InputEvent, so fields from an untranslated one never
        // carry over. Untranslated events are skipped, and false means the queue is empty.
        event = InputEvent{};
        if (translate(e, event)) return true;
    }
    return false;
}

bool SdlInput::translate(const SDL_Event& e, InputEvent& out) {
    using Type = InputEvent::Type;
    switch (e.type) {
        case SDL_QUIT:
            out.type = Type::Quit;
            return true;
        case SDL_WINDOWEVENT:
            return translateWindowEvent(e.window, out);
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int vk = virtualKeyOf(e.key.keysym.scancode, e.key.keysym.sym);
            // Keys with no virtual code give 0 and are ignored.
            if (vk == 0) return false;
            bool down = e.type == SDL_KEYDOWN;
            keys_[vk] = down;
            int generic = genericModifier(vk);
            if (generic != vk) {
                // Either side of a modifier holds the generic key down, as in the Windows key state.
                bool left = keys_[vk & ~1], right = keys_[vk | 1];
                keys_[generic] = left || right;
            }
            out.type = down ? Type::KeyDown : Type::KeyUp;
            // Key events go out even when the window is not ours, with window -1; mouse events for
            // such windows are dropped.
            out.window = display_.indexOfWindowId(e.key.windowID);
            out.key = generic;
            out.repeat = e.key.repeat != 0;
            out.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            return true;
        }
        case SDL_TEXTINPUT:
            out.type = Type::Text;
            out.window = display_.indexOfWindowId(e.text.windowID);
            out.text = e.text.text;
            return true;
        case SDL_MOUSEMOTION:
            out.type = Type::MouseMove;
            out.window = display_.indexOfWindowId(e.motion.windowID);
            out.x = e.motion.x;
            out.y = e.motion.y;
            // Mouse coordinates are turned from points into the window's pixels.
            display_.pointsToPixels(out.window, out.x, out.y);
            return out.window >= 0;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out.type = e.type == SDL_MOUSEBUTTONDOWN ? Type::MouseDown : Type::MouseUp;
            out.window = display_.indexOfWindowId(e.button.windowID);
            out.button = engineButton(e.button.button);
            out.x = e.button.x;
            out.y = e.button.y;
            display_.pointsToPixels(out.window, out.x, out.y);
            // Buttons other than the five known ones are dropped.
            return out.window >= 0 && out.button >= 0;
        case SDL_MOUSEWHEEL: {
            // Flipped scrolling is negated, so the sign always means the same direction. Each
            // notch is 120, so y = 2 gives 240.
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (notches == 0) return false;  // sideways scrolling has no Windows wheel message here
            out.type = Type::MouseWheel;
            out.window = display_.indexOfWindowId(e.wheel.windowID);
            out.wheel = notches * 120;
            // The position is read from SDL's mouse state and is not turned into pixels.
            SDL_GetMouseState(&out.x, &out.y);
            return out.window >= 0;
        }
        case SDL_DROPBEGIN:
            // Each drop starts with an empty list.
            droppedFiles_.clear();
            return false;
        case SDL_DROPFILE:
            if (e.drop.file) {
                std::string path = e.drop.file;
                // SDL allocated the path, so it is freed here once copied.
                SDL_free(e.drop.file);
                // A folder ends with the separator, so scripts can tell it from a file.
                std::error_code error;
                // The error_code form does not throw; a path that cannot be checked counts as a
                // file.
                if (std::filesystem::is_directory(path, error) && !path.empty() && path.back() != '/')
                    path += '/';
                droppedFiles_.push_back(std::move(path));
            }
            return false;
        case SDL_DROPCOMPLETE:
            // A drop that brought no files yields no event.
            if (droppedFiles_.empty()) return false;
            out.type = Type::DropFiles;
            out.window = display_.indexOfWindowId(e.drop.windowID);
            out.files = std::move(droppedFiles_);
            // The list is cleared after the move, so the next drop starts from a known empty
            // state.
            droppedFiles_.clear();
            SDL_GetMouseState(&out.x, &out.y);
            return true;
        case SDL_JOYDEVICEADDED: {
            int slot = 0;
            while (slot < kMaxJoysticks && joysticks_[slot]) ++slot;
            if (slot == kMaxJoysticks) return false;
            if (slotOfInstance(SDL_JoystickGetDeviceInstanceID(e.jdevice.which)) >= 0)
                return false;  // already open (reported again)
            // A device SDL can map is opened as a game controller, and any other as a plain
            // joystick.
            SDL_GameController* controller =
                SDL_IsGameController(e.jdevice.which) ? SDL_GameControllerOpen(e.jdevice.which) : nullptr;
            SDL_Joystick* joystick =
                controller ? SDL_GameControllerGetJoystick(controller) : SDL_JoystickOpen(e.jdevice.which);
            if (!joystick) return false;
            joysticks_[slot] = joystick;
            controllers_[slot] = controller;
            // A new device starts with no cross direction held.
            controllerPads_[slot] = 0;
            out.type = Type::JoystickAdded;
            out.device = slot;
            return true;
        }
        case SDL_JOYDEVICEREMOVED: {
            // For removal, which is the instance id, matched against the open slots.
            int slot = slotOfInstance(e.jdevice.which);
            if (slot < 0) return false;
            if (controllers_[slot])
                SDL_GameControllerClose(controllers_[slot]);
            else
                SDL_JoystickClose(joysticks_[slot]);
            joysticks_[slot] = nullptr;
            controllers_[slot] = nullptr;
            out.type = Type::JoystickRemoved;
            out.device = slot;
            return true;
        }
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            return translateController(e, out);
        case SDL_JOYAXISMOTION:
            // A controller's raw joystick events are dropped, since its controller events already
            // report them.
            if (isController(e.jaxis.which)) return false;
            out.type = Type::JoystickAxis;
            out.device = slotOfInstance(e.jaxis.which);
            out.axis = e.jaxis.axis;
            out.value = e.jaxis.value;
            return out.device >= 0;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (isController(e.jbutton.which)) return false;
            out.type = Type::JoystickButton;
            out.device = slotOfInstance(e.jbutton.which);
            out.button = e.jbutton.button;
            out.pressed = e.type == SDL_JOYBUTTONDOWN;
            return out.device >= 0;
        case SDL_JOYHATMOTION: {
            // One hat move is two axes; the vertical one comes right behind the horizontal one.
            int slot = slotOfInstance(e.jhat.which);
            // A controller's cross comes as its buttons, when its mapping has one.
            if (slot < 0 || (controllers_[slot] &&
                             SDL_GameControllerHasButton(controllers_[slot], SDL_CONTROLLER_BUTTON_DPAD_UP)))
                return false;
            std::uint8_t v = e.jhat.value;
            InputEvent vertical;
            vertical.type = Type::JoystickAxis;
            vertical.device = slot;
            // Hat h uses axis kHatAxisBase + 2h for horizontal and the next one for vertical; hat
            // 1 gives base + 2 and base + 3. Up and left are negative.
            vertical.axis = kHatAxisBase + 2 * e.jhat.hat + 1;
            vertical.value = hatAxisValue(v & SDL_HAT_UP, v & SDL_HAT_DOWN);
            pendingHatAxis_ = std::move(vertical);
            out.type = Type::JoystickAxis;
            out.device = slot;
            out.axis = kHatAxisBase + 2 * e.jhat.hat;
            out.value = hatAxisValue(v & SDL_HAT_LEFT, v & SDL_HAT_RIGHT);
            return true;
        }
        default:
            return false;
    }
}

bool SdlInput::translateWindowEvent(const SDL_WindowEvent& e, InputEvent& out) {
    using Type = InputEvent::Type;
    int index = display_.indexOfWindowId(e.windowID);
    if (index < 0) return false;
    out.window = index;
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out.type = Type::Close;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.type = Type::Activate;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            keys_.fill(false);
            out.type = Type::Deactivate;
            return true;
        case SDL_WINDOWEVENT_MINIMIZED:
            out.type = Type::Minimize;
            return true;
        case SDL_WINDOWEVENT_MAXIMIZED:
            out.type = Type::Maximize;
            return true;
        case SDL_WINDOWEVENT_RESTORED:
            out.type = Type::Restore;
            return true;
        case SDL_WINDOWEVENT_LEAVE:
            out.type = Type::MouseLeave;
            return true;
        case SDL_WINDOWEVENT_MOVED:
            out.type = Type::Move;
            out.x = e.data1;
            out.y = e.data2;
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            display_.clientResized(index, e.data1, e.data2);
            out.type = Type::Resize;
            out.x = e.data1;
            out.y = e.data2;
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            display_.repaint(index);
            return false;
        default:
            return false;
    }
}

bool SdlInput::isController(SDL_JoystickID id) const {
    const int slot = slotOfInstance(id);
    return slot >= 0 && controllers_[slot] != nullptr;
}

// A controller's left stick is the engine's stick (axes 0 and 1), its cross the first hat, and its buttons
// keep SDL's numbering (A, B, X, Y, back, guide, start, the stick presses, the shoulders).
bool SdlInput::translateController(const SDL_Event& e, InputEvent& out) {
    using Type = InputEvent::Type;
    if (e.type == SDL_CONTROLLERAXISMOTION) {
        out.device = slotOfInstance(e.caxis.which);
        if (out.device < 0) return false;
        out.type = Type::JoystickAxis;
        // The axis numbers are SDL's controller axis numbers.
        out.axis = e.caxis.axis;  // left x 0, left y 1, then the right stick and the triggers
        out.value = e.caxis.value;
        return true;
    }
    const int slot = slotOfInstance(e.cbutton.which);
    if (slot < 0) return false;
    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
    int padBit = -1;
    switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            padBit = 0;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            padBit = 1;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            padBit = 2;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            padBit = 3;
            break;
        default:
            break;
    }
    out.device = slot;
    if (padBit < 0) {
        out.type = Type::JoystickButton;
        out.button = e.cbutton.button;
        out.pressed = down;
        return true;
    }
    // Bits 0 to 3 are up, down, left and right. Holding left and then pressing right sets both
    // bits, giving -32768; releasing left then gives 32767.
    std::uint8_t& pad = controllerPads_[slot];
    pad = static_cast<std::uint8_t>(down ? pad | (1u << padBit) : pad & ~(1u << padBit));
    out.type = Type::JoystickAxis;
    // A controller's cross always reports as hat 0.
    if (padBit < 2) {
        out.axis = kHatAxisBase + 1;
        out.value = hatAxisValue(pad & 1, pad & 2);
    } else {
        out.axis = kHatAxisBase;
        out.value = hatAxisValue(pad & 4, pad & 8);
    }
    return true;
}

int SdlInput::slotOfInstance(SDL_JoystickID id) const {
    // A linear search over the open slots; -1 when the device is not open.
    for (int i = 0; i < kMaxJoysticks; ++i)
        if (joysticks_[i] && SDL_JoystickInstanceID(joysticks_[i]) == id) return i;
    return -1;
}

bool SdlInput::keyDown(int virtualKey) const {
    // Codes outside 0 to 255 are never down.
    return virtualKey >= 0 && virtualKey < 256 && keys_[virtualKey];
}

void SdlInput::mousePosition(int window, int& x, int& y) const {
    x = y = 0;
    SDL_Window* sdl = display_.window(window);
    if (!sdl) return;
    // Uses the global mouse position minus the window position, so it still works while the mouse
    // is outside the window. An unknown window gives 0, 0.
    int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    SDL_GetWindowPosition(sdl, &windowX, &windowY);
    x = globalX - windowX;
    y = globalY - windowY;
    display_.pointsToPixels(window, x, y);
}

std::uint32_t SdlInput::mouseButtons() const {
    std::uint32_t state = SDL_GetGlobalMouseState(nullptr, nullptr);
    std::uint32_t buttons = 0;
    for (std::uint8_t sdl :
         {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2})
        if (state & SDL_BUTTON(sdl)) buttons |= 1u << engineButton(sdl);
    return buttons;
}

int SdlInput::joystickCount() const {
    // Counts occupied slots, not SDL's device count.
    int count = 0;
    for (SDL_Joystick* joystick : joysticks_)
        if (joystick) ++count;
    return count;
}

}  // namespace qalen::platform
