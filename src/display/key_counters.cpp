/*
 * Runs the per-frame counter state machine for each input, lists the virtual keys the keyboard
 * update passes through it, and maps SDL axis values to joystick positions.
 */
#include "display/key_counters.hpp"

#include <cstdlib>

namespace qalen::display {

void advanceInput(InputState& input, int index) {
    const auto i = static_cast<std::size_t>(index);
    const bool down = (input.keyStates[i] & 0x80) != 0;
    std::int64_t& counter = input.counter[i];
    // Phase 0 means up; a press sets 2, and any nonzero phase counts as down. Frames down, down,
    // up, up give 1, 2, -1, -2.
    if (input.phase[i] == 0) {
        if (down) {
            counter = 1;
            input.phase[i] = 2;
            input.pressCount[i] += 1;
        } else {
            counter -= 1;
        }
    } else if (down) {
        counter += 1;
    } else {
        counter = -1;
        input.phase[i] = 0;
    }
}

bool isWatchedKey(int vk) {
    struct Range {
        int first, last;
    };
    static constexpr Range kWatched[] = {{8, 9},     {13, 13},   {16, 19},  {27, 27},   {32, 40},
                                         {44, 57},   {65, 90},   {96, 135}, {144, 145}, {160, 165},
                                         {186, 192}, {219, 222}, {226, 226}};
    for (const Range& r : kWatched)
        if (vk >= r.first && vk <= r.last) return true;
    return false;
}

std::uint32_t joystickPosition(int axisValue) {
    if (std::abs(axisValue) < kJoystickDeadZone) return 0x7FFF;
    if (axisValue < 0) return static_cast<std::uint32_t>(0x7FFF + axisValue * 0x7FFF / 32768);
    // -32768 maps to 0 and 32767 to 0xFFFF; the two sides scale differently so both ends land
    // exactly.
    return static_cast<std::uint32_t>(0x7FFF + axisValue * 0x8000 / 32767);
}

}  // namespace qalen::display
