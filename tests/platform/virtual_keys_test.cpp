// SDL keys to the Windows virtual-key codes the engine's input state is indexed by.
#include "platform/sdl/virtual_keys.hpp"

#include <gtest/gtest.h>

namespace qalen::platform {
namespace {

// One row of the mapping table: a label for failure messages, the key's position, the layout's
// character, and the expected virtual-key code, 0 when there is none.
struct KeyCase {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    int virtualKey;
};

// Layout-dependent rows show that letters and digits come from the keycode when it is one, and
// from the scancode's letter or digit otherwise.
TEST(VirtualKeys, KeysByLayoutAndByPosition) {
    const KeyCase cases[] = {
        // Letters and digits follow the layout...
        {"A", SDL_SCANCODE_A, SDLK_a, 'A'},
        {"Z", SDL_SCANCODE_Z, SDLK_z, 'Z'},
        {"A on the Q position (AZERTY)", SDL_SCANCODE_Q, SDLK_a, 'A'},
        {"Y on the Z position (QWERTZ)", SDL_SCANCODE_Z, SDLK_y, 'Y'},
        {"0", SDL_SCANCODE_0, SDLK_0, '0'},
        {"5", SDL_SCANCODE_5, SDLK_5, '5'},
        {"9", SDL_SCANCODE_9, SDLK_9, '9'},
        // ...and a position whose layout gives a symbol keeps the position's letter or digit.
        {"comma on the M position (AZERTY)", SDL_SCANCODE_M, SDLK_COMMA, 'M'},
        {"& on the 1 position (AZERTY)", SDL_SCANCODE_1, SDLK_AMPERSAND, '1'},
        {"a-grave on the 0 position (AZERTY)", SDL_SCANCODE_0, 0xE0, '0'},
        // Every other key goes by its position.
        {"F1", SDL_SCANCODE_F1, SDLK_F1, 0x70},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, 0x79},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, 0x7B},
        {"F24", SDL_SCANCODE_F24, SDLK_F24, 0x87},
        {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25},
        {"Up", SDL_SCANCODE_UP, SDLK_UP, 0x26},
        {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0x27},
        {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0x28},
        {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0xA0},
        {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0xA1},
        {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0xA2},
        {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0xA3},
        {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, 0xA4},
        {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, 0xA5},
        {"left Windows", SDL_SCANCODE_LGUI, SDLK_LGUI, 0x5B},
        {"Return", SDL_SCANCODE_RETURN, SDLK_RETURN, 0x0D},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0x0D},
        {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0x1B},
        {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0x20},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0x08},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0x09},
        {"keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, 0x60},
        {"keypad 9", SDL_SCANCODE_KP_9, SDLK_KP_9, 0x69},
        {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0x22},
        {"minus on a German layout keeps its place", SDL_SCANCODE_SLASH, SDLK_MINUS, 0xBF},
        {"unknown", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0},
        {"a key Windows has no code for", SDL_SCANCODE_AC_BOOKMARKS, SDLK_AC_BOOKMARKS, 0},
    };
    // Each case calls virtualKeyOf with both the position and the layout's key, printing its label
    // on failure.
    for (const KeyCase& c : cases) EXPECT_EQ(virtualKeyOf(c.scancode, c.keycode), c.virtualKey) << c.what;
}

// Each pair is a code and what genericModifier must return: the six sided Shift, Ctrl and Alt
// codes fold onto their generic code, and any other code, including the generic 0x10 and 0, comes
// back unchanged.
TEST(VirtualKeys, SidedModifiersHaveAGenericCode) {
    const int cases[][2] = {
        {0xA0, kVkShift}, {0xA1, kVkShift}, {0xA2, kVkControl}, {0xA3, kVkControl}, {0xA4, kVkMenu},
        {0xA5, kVkMenu},  {'A', 'A'},       {0x5B, 0x5B},       {0x10, 0x10},       {0, 0}};
    // The failing input code is printed in hex.
    for (const auto& c : cases) EXPECT_EQ(genericModifier(c[0]), c[1]) << std::hex << c[0];
}

}  // namespace
}  // namespace qalen::platform
