// The per-input counter state machine and the keys the input update watches.
#pragma once

#include <cstdint>

#include "display/display_state.hpp"

namespace qalen::display {

// Advances input `index` by one frame with its state byte (bit 7 = down): a fresh press counts 1 and adds a
// press, a held input counts up, a fresh release counts -1, an input that stays up counts down.
void advanceInput(InputState& input, int index);

// Whether the keyboard update passes virtual key `vk` through the state machine (117 keys).
bool isWatchedKey(int vk);

// A joystick axis as SDL reports it (-32768..32767) in the original's 0..0xFFFF positions, centre 0x7FFF
// exactly; values within the dead zone read as the centre, so a resting analog stick does not flicker.
inline constexpr int kJoystickDeadZone = 8000;
std::uint32_t joystickPosition(int axisValue);

}  // namespace qalen::display
