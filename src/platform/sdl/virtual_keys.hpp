// SDL keys to Windows virtual-key codes, the codes the engine's input state is indexed by.
#pragma once

#include <SDL.h>

namespace qalen::platform {

inline constexpr int kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12;

// The virtual-key code of a key, or 0 when Windows has none for it. Letters and digits follow the keyboard
// layout (as Windows' do); every other key goes by its position. Left and right Shift, Ctrl and Alt give
// their own codes (0xA0..0xA5); genericModifier() gives the code Windows sends in key messages for them.
int virtualKeyOf(SDL_Scancode scancode, SDL_Keycode keycode);

// VK_SHIFT, VK_CONTROL or VK_MENU for a sided modifier code, else the code itself.
int genericModifier(int virtualKey);

}  // namespace qalen::platform
