// Input events from the windows. Main thread only.
//
// The platform produces these abstract events; display/window_proc turns them into the engine's messages as
// the original window procedure did. Keys use Windows virtual-key codes (VK_*), mouse positions are client
// coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qalen::platform {

// A joystick's hats come after its axes: hat h is reported as the axes kJoystickHatAxis + 2h (left/right) and
// kJoystickHatAxis + 2h + 1 (up/down) with the values -32768, 0 and 32767.
inline constexpr int kJoystickHatAxis = 16;

struct InputEvent {
    enum class Type {
        Quit,        // the whole application is asked to end (desktop log-out, SIGTERM)
        Close,       // the user closed a window
        Activate,    // a window gained focus
        Deactivate,  // a window lost focus
        Minimize,
        Maximize,
        Restore,
        Resize,   // x, y = new client size
        Move,     // x, y = new client position
        KeyDown,  // key = VK code, repeat
        KeyUp,
        Text,       // text = UTF-8 typed text
        MouseMove,  // x, y
        MouseDown,  // button 0 left, 1 right, 2 middle, 3/4 extra; x, y
        MouseUp,
        MouseWheel,  // wheel = +120 per notch away from the user
        MouseLeave,
        JoystickAxis,    // device, axis, value -32768..32767
        JoystickButton,  // device, button, pressed
        JoystickAdded,
        JoystickRemoved,
        DropFiles,      // files = host paths (UTF-8), x, y
        CaptionButton,  // button = which caption control was clicked
    };
    Type type = Type::Quit;
    int window = 0;
    int key = 0;
    bool repeat = false;
    bool alt = false;  // a key pressed with Alt held (a system key)
    bool pressed = false;
    int x = 0, y = 0;
    int button = 0;
    int wheel = 0;
    int device = 0, axis = 0, value = 0;
    std::string text{};
    std::vector<std::string> files{};
};

class Input {
  public:
    virtual ~Input() = default;
    // Takes the next pending event; false when none is waiting.
    virtual bool poll(InputEvent& event) = 0;
    // Current state, for the per-frame refresh of keys and mouse.
    virtual bool keyDown(int virtualKey) const = 0;
    virtual void mousePosition(int window, int& x, int& y) const = 0;
    virtual std::uint32_t mouseButtons() const = 0;  // bit n = button n
    virtual int joystickCount() const = 0;
    // Told by the frame cycle at the start of every frame (`frameCount`, counting from 1). Real input ignores
    // it; the headless backend releases the events scheduled for that frame.
    virtual void frameStarted(std::uint64_t frameCount) { (void)frameCount; }
};

}  // namespace qalen::platform
