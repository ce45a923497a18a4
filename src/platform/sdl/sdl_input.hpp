// Input through SDL2: window-system events translated to the engine's abstract events, keys as Windows
// virtual-key codes, up to 16 joysticks in fixed slots.
#pragma once

#include <SDL.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/sdl/sdl_display.hpp"

namespace qalen::platform {

inline constexpr int kMaxJoysticks = 16;
inline constexpr int kHatAxisBase = kJoystickHatAxis;

class SdlInput final : public Input {
  public:
    explicit SdlInput(SdlDisplay& display) : display_(display) {}
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    bool poll(InputEvent& event) override;
    bool keyDown(int virtualKey) const override;
    void mousePosition(int window, int& x, int& y) const override;
    std::uint32_t mouseButtons() const override;
    int joystickCount() const override;

  private:
    // Fills `out` from one SDL event; false when the event means nothing to the engine.
    bool translate(const SDL_Event& e, InputEvent& out);
    bool translateWindowEvent(const SDL_WindowEvent& e, InputEvent& out);
    int slotOfInstance(SDL_JoystickID id) const;
    bool isController(SDL_JoystickID id) const;

    SdlDisplay& display_;
    std::array<bool, 256> keys_{};
    std::array<SDL_Joystick*, kMaxJoysticks> joysticks_{};
    // A device SDL knows as a game controller is read through the controller API (the same stick and button
    // layout on every pad); its raw joystick events are then not used.
    std::array<SDL_GameController*, kMaxJoysticks> controllers_{};
    std::array<std::uint8_t, kMaxJoysticks>
        controllerPads_{};  // the cross: bit 0 up, 1 down, 2 left, 3 right
    bool translateController(const SDL_Event& e, InputEvent& out);
    std::vector<std::string> droppedFiles_;  // collected until the drop is complete
    // The up/down half of a hat move, handed out by the next poll. Pushed back into SDL's queue it would only
    // come with the next pump (a frame later), since SDL ends a poll round at the events it had then.
    std::optional<InputEvent> pendingHatAxis_;
};

}  // namespace qalen::platform
