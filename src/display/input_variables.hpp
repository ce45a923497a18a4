// The input and window system variables: the window events (117..120), the cursor positions (133..143), and
// the key counters, press counts and input numbers of the keyboard, mouse and joysticks (144..547), most of
// them addressed by key numbers through the key map of the compiled set.
#pragma once

#include <array>
#include <cstdint>

#include "display/display_service.hpp"
#include "script/system_variables.hpp"

namespace qalen::display {

// Defines the numbers on `table`. `keyMap` (key number to input number) is read when a variable is used, so
// it may be filled after this call, when the compiled set is loaded.
void defineInputVariables(SystemVariables& table, DisplayService& display,
                          const std::array<std::uint8_t, 256>& keyMap);

// The input a joystick element names: direction d of joystick `element` (0..15), or button element % 32 of
// joystick element / 32 (elements 0..511). -1 for an element outside those ranges.
int joystickDirectionInput(std::int64_t element, int direction);
int joystickButtonInput(std::int64_t element);

}  // namespace qalen::display
