/*
 * Registers the input and window system variables on a SystemVariables table as getter and setter
 * closures over the display state and the key map, so each read or write reaches live data when a
 * script uses it. Counter writes go through writeCounter, which ties a count's sign to whether the
 * input is down. An input outside the valid range reads 0 and drops the write. The numbers run as
 * key counters 147..275, joystick counters 276..280, press counts 281..414, and read-only input
 * numbers 415..547. The closures keep references to the service's state and to keyMap, so both
 * must outlive the table.
 */
#include "display/input_variables.hpp"

#include <algorithm>

namespace qalen::display {

namespace {

constexpr std::uint32_t kFirstKeyCounter = 147;   // + key number 0..128
constexpr std::uint32_t kFirstPressCount = 281;   // + key number 0..128 (409 reads 0)
constexpr std::uint32_t kFirstInputNumber = 415;  // + key number 0..127
constexpr int kCounterKeys = 129, kPressCountKeys = 128, kInputNumberKeys = 128;

// What a counter write stores: the value when its sign agrees with the input's phase (an input that is up
// takes a negative count, one that is down a positive count), else 0.
void writeCounter(InputState& in, int input, std::int64_t value) {
    if (input < 0 || input >= kInputCount) return;
    const auto i = static_cast<std::size_t>(input);
    const bool down = in.phase[i] != 0;
    // Phase is nonzero from a press until the next release. Example: an input held with counter 5
    // keeps 7 when 7 is written but becomes 0 when -3 is written; once it is released, -3 is kept.
    in.counter[i] = (down && value > 0) || (!down && value < 0) ? value : 0;
}

std::int64_t readCounter(const InputState& in, int input) {
    return input < 0 || input >= kInputCount ? 0 : in.counter[static_cast<std::size_t>(input)];
}

std::int64_t readPresses(const InputState& in, int input) {
    return input < 0 || input >= kInputCount ? 0 : in.pressCount[static_cast<std::size_t>(input)];
}

void writePresses(InputState& in, int input, std::int64_t value) {
    // Press counts take any value, negative included; advanceInput adds 1 on each fresh press.
    if (input >= 0 && input < kInputCount) in.pressCount[static_cast<std::size_t>(input)] = value;
}

// Inputs addressed by an element of 144: 1..1023; 0 and negative elements (and larger ones) address nothing.
int byInputNumber(std::int64_t element) {
    // Input 0 is rejected here, so 144[0] reads 0, while a key counter whose keyMap entry is 0
    // does read input 0.
    return element >= 1 && element < kInputCount ? static_cast<int>(element) : -1;
}

void defineWindowEvent(SystemVariables& table, std::uint32_t number, std::uint8_t& value) {
    // The byte is held by reference: reads see the current flag, and a write keeps only the low 8
    // bits, so writing 257 stores 1.
    table.defineInteger(
        number, [&value](std::int64_t) -> std::int64_t { return value; },
        [&value](std::int64_t, std::int64_t v) { value = static_cast<std::uint8_t>(v & 0xFF); });
}

}  // namespace

int joystickDirectionInput(std::int64_t element, int direction) {
    if (element < 0 || element >= kJoystickCount) return -1;
    // Each joystick owns kJoystickInputs consecutive inputs from kJoystickFirstInput. Direction is
    // not range-checked here; the callers pass 0..3, in the order the joystick update sets them: y
    // below centre, y above, x below, x above.
    return kJoystickFirstInput + kJoystickInputs * static_cast<int>(element) + direction;
}

int joystickButtonInput(std::int64_t element) {
    if (element < 0 || element >= kJoystickCount * kJoystickButtons) return -1;
    const int joystick = static_cast<int>(element / kJoystickButtons);
    const int button = static_cast<int>(element % kJoystickButtons);
    // The four direction inputs come first in each joystick's run, so buttons start at offset 4.
    // For example, element kJoystickButtons + 2 is button 2 of joystick 1.
    return kJoystickFirstInput + 4 + kJoystickInputs * joystick + button;
}

void defineInputVariables(SystemVariables& table, DisplayService& display,
                          const std::array<std::uint8_t, 256>& keyMap) {
    DisplayState& d = display.state();
    InputState& in = d.input;
    // Dropped files: 15 is their count (a script may assign it); 14[k] is name k, empty past the names there
    // are, whatever the count says.
    table.defineInteger(
        15, [&in](std::int64_t) { return in.droppedCount; },
        [&in](std::int64_t, std::int64_t v) { in.droppedCount = v; });
    table.defineText(14, [&in](std::int64_t k, std::string& out) {
        out.clear();
        // Both bounds are checked because a script can set 15 to any value, negative or past the
        // list's length.
        if (k >= 0 && k < in.droppedCount && static_cast<std::size_t>(k) < in.droppedFiles.size())
            out = in.droppedFiles[static_cast<std::size_t>(k)];
    });
    defineWindowEvent(table, 117, in.maximizeRequested);
    defineWindowEvent(table, 118, in.minimizeRequested);
    defineWindowEvent(table, 119, in.closeRequested);
    defineWindowEvent(table, 120, in.captionDoubleClick);

    // 133 and 134 both read window 0's x, 138 and 139 its y; then windows 1..3; 143 reads 0.
    const int cursorWindows[] = {0, 0, 1, 2, 3};
    // k = 0..4 gives 133..137 for x and 138..142 for y. The window index is captured by value, so
    // each closure keeps its own.
    for (std::uint32_t k = 0; k < 5; ++k) {
        const auto window = static_cast<std::size_t>(cursorWindows[k]);
        table.defineInteger(133 + k,
                            [&d, window](std::int64_t) -> std::int64_t { return d.windows[window].cursorX; });
        table.defineInteger(138 + k,
                            [&d, window](std::int64_t) -> std::int64_t { return d.windows[window].cursorY; });
    }
    table.defineInteger(143, [](std::int64_t) -> std::int64_t { return 0; });

    table.defineInteger(
        144, [&in](std::int64_t e) { return readCounter(in, byInputNumber(e)); },
        [&in](std::int64_t e, std::int64_t v) { writeCounter(in, byInputNumber(e), v); });
    table.defineInteger(
        145, [&in](std::int64_t) { return static_cast<std::int64_t>(in.lastKey); },
        [&in](std::int64_t, std::int64_t v) { in.lastKey = static_cast<std::uint64_t>(v); });
    // lastButton is a byte, so writing 300 reads back 44.
    table.defineInteger(
        146, [&in](std::int64_t) -> std::int64_t { return in.lastButton; },
        [&in](std::int64_t, std::int64_t v) { in.lastButton = static_cast<std::uint8_t>(v); });

    // Key number k becomes variable 147 + k, reading and writing the counter of input keyMap[k].
    // An entry at or past kInputCount reads 0.
    for (int k = 0; k < kCounterKeys; ++k) {
        const auto key = static_cast<std::size_t>(k);
        table.defineInteger(
            kFirstKeyCounter + static_cast<std::uint32_t>(k),
            [&in, &keyMap, key](std::int64_t) { return readCounter(in, keyMap[key]); },
            [&in, &keyMap, key](std::int64_t, std::int64_t v) { writeCounter(in, keyMap[key], v); });
    }
    for (int dir = 0; dir < 4; ++dir) {
        table.defineInteger(
            276 + static_cast<std::uint32_t>(dir),
            [&in, dir](std::int64_t e) { return readCounter(in, joystickDirectionInput(e, dir)); },
            [&in, dir](std::int64_t e, std::int64_t v) {
                writeCounter(in, joystickDirectionInput(e, dir), v);
            });
        table.defineInteger(
            410 + static_cast<std::uint32_t>(dir),
            [&in, dir](std::int64_t e) { return readPresses(in, joystickDirectionInput(e, dir)); },
            [&in, dir](std::int64_t e, std::int64_t v) {
                writePresses(in, joystickDirectionInput(e, dir), v);
            });
        table.defineInteger(543 + static_cast<std::uint32_t>(dir), [dir](std::int64_t e) -> std::int64_t {
            // An element outside the joysticks gives -1, which std::max turns into 0. These
            // variables have no setter.
            return std::max(joystickDirectionInput(e, dir), 0);
        });
    }
    table.defineInteger(
        280, [&in](std::int64_t e) { return readCounter(in, joystickButtonInput(e)); },
        [&in](std::int64_t e, std::int64_t v) { writeCounter(in, joystickButtonInput(e), v); });
    table.defineInteger(
        414, [&in](std::int64_t e) { return readPresses(in, joystickButtonInput(e)); },
        [&in](std::int64_t e, std::int64_t v) { writePresses(in, joystickButtonInput(e), v); });
    table.defineInteger(547,
                        [](std::int64_t e) -> std::int64_t { return std::max(joystickButtonInput(e), 0); });

    // Press counts: 281..408 by key number 0..127; 409 is key number 128, which takes a write but reads 0.
    for (int k = 0; k <= kPressCountKeys; ++k) {
        const auto key = static_cast<std::size_t>(k);
        const bool readsZero = k == kPressCountKeys;
        table.defineInteger(
            kFirstPressCount + static_cast<std::uint32_t>(k),
            [&in, &keyMap, key, readsZero](std::int64_t) -> std::int64_t {
                return readsZero ? 0 : readPresses(in, keyMap[key]);
            },
            [&in, &keyMap, key](std::int64_t, std::int64_t v) { writePresses(in, keyMap[key], v); });
    }
    for (int k = 0; k < kInputNumberKeys; ++k) {
        const auto key = static_cast<std::size_t>(k);
        // Read-only; this returns the map entry unchanged, 0 included.
        table.defineInteger(kFirstInputNumber + static_cast<std::uint32_t>(k),
                            [&keyMap, key](std::int64_t) -> std::int64_t { return keyMap[key]; });
    }
}

}  // namespace qalen::display
