// The check kinds of numeric command arguments: the values each kind accepts, shared by the engine's
// argument preparation and by qvasm (which reports a constant outside the range while assembling).
//
// Kinds 3..23 compare the low 32 bits of the value as unsigned numbers, so a negative value wraps above the
// range; kinds 1 and 2 compare the whole signed value. Kinds 26 and 27 depend on the main window's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qalen {

enum class CheckRule : std::uint8_t {
    Any,
    AtLeast,           // value >= minimum (signed 64-bit)
    Range,             // minimum <= low 32 bits <= maximum
    ColourOrNone,      // -1 or 0..0xFFFFFF
    Colour,            // 0..0xFFFFFF
    MainWindowWidth,   // 0..width - 1
    MainWindowHeight,  // 0..height - 1
    Switch,            // 0..3, with its own errors for negative and too large values
};

struct CheckKind {
    CheckRule rule;
    std::uint32_t minimum;
    std::uint32_t maximum;
    std::string_view description;  // the accepted values, for listings and documentation
};

// Indexed by the check kind byte of an argument definition.
inline constexpr CheckKind kCheckKinds[] = {
    {CheckRule::Any, 0, 0, "any"},
    {CheckRule::AtLeast, 0, 0, ">= 0"},
    {CheckRule::AtLeast, 1, 0, ">= 1"},
    {CheckRule::Range, 0, 1, "0..1"},
    {CheckRule::Range, 0, 2, "0..2"},
    {CheckRule::Range, 0, 3, "0..3"},
    {CheckRule::Range, 1, 3, "1..3"},
    {CheckRule::Range, 0, 4, "0..4"},
    {CheckRule::Range, 0, 8, "0..8"},
    {CheckRule::Range, 1, 8, "1..8"},
    {CheckRule::Range, 0, 15, "0..15"},
    {CheckRule::Range, 0, 18, "0..18"},
    {CheckRule::Range, 0, 256, "0..256"},
    {CheckRule::Range, 1, 256, "1..256"},
    {CheckRule::Range, 0, 512, "0..512"},
    {CheckRule::Range, 0, 1024, "0..1024"},
    {CheckRule::Range, 1, 1024, "1..1024"},
    {CheckRule::Range, 128, 1024, "128..1024"},
    {CheckRule::Range, 0, 2048, "0..2048"},
    {CheckRule::Range, 1, 2048, "1..2048"},
    {CheckRule::Range, 0, 8192, "0..8192"},
    {CheckRule::Range, 1, 8192, "1..8192"},
    {CheckRule::Range, 16, 8192, "16..8192"},
    {CheckRule::Range, 128, 8192, "128..8192"},
    {CheckRule::ColourOrNone, 0, 0xFFFFFF, "-1..0xFFFFFF"},
    {CheckRule::Colour, 0, 0xFFFFFF, "0..0xFFFFFF"},
    {CheckRule::MainWindowWidth, 0, 0, "0..window width-1"},
    {CheckRule::MainWindowHeight, 0, 0, "0..window height-1"},
    {CheckRule::Switch, 0, 3, "0..3 (signed)"},
};
inline constexpr std::size_t kCheckKindCount = std::size(kCheckKinds);

// What a check found. Kinds the engine does not know accept every value.
enum class CheckOutcome : std::uint8_t {
    Accepted,
    BelowMinimum,  // AtLeast
    OutOfRange,    // Range and the window kinds
    NotColourOrNone,
    NotColour,
    NegativeSwitch,
    SwitchTooLarge,
};

// The size the window kinds measure against; qvasm, which has no window, passes none and lets them pass.
struct CheckWindow {
    bool known = false;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

[[nodiscard]] constexpr CheckOutcome checkValue(std::uint8_t kind, std::int64_t value,
                                                CheckWindow window = {}) {
    if (kind >= kCheckKindCount) return CheckOutcome::Accepted;
    const CheckKind& k = kCheckKinds[kind];
    const auto low = static_cast<std::uint32_t>(value);
    auto within = [low](std::uint32_t min, std::uint32_t max) {
        return static_cast<std::uint32_t>(low - min) <= static_cast<std::uint32_t>(max - min);
    };
    switch (k.rule) {
        case CheckRule::Any:
            return CheckOutcome::Accepted;
        case CheckRule::AtLeast:
            return value >= static_cast<std::int64_t>(k.minimum) ? CheckOutcome::Accepted
                                                                 : CheckOutcome::BelowMinimum;
        case CheckRule::Range:
            return within(k.minimum, k.maximum) ? CheckOutcome::Accepted : CheckOutcome::OutOfRange;
        case CheckRule::ColourOrNone:
            return static_cast<std::uint32_t>(low + 1) <= 0x1000000u ? CheckOutcome::Accepted
                                                                     : CheckOutcome::NotColourOrNone;
        case CheckRule::Colour:
            return low <= 0xFFFFFFu ? CheckOutcome::Accepted : CheckOutcome::NotColour;
        case CheckRule::MainWindowWidth:
        case CheckRule::MainWindowHeight: {
            if (!window.known) return CheckOutcome::Accepted;
            const std::int64_t size = k.rule == CheckRule::MainWindowWidth ? window.width : window.height;
            return within(0, static_cast<std::uint32_t>(size - 1)) ? CheckOutcome::Accepted
                                                                   : CheckOutcome::OutOfRange;
        }
        case CheckRule::Switch:
            if (value < 0) return CheckOutcome::NegativeSwitch;
            return value <= 3 ? CheckOutcome::Accepted : CheckOutcome::SwitchTooLarge;
    }
    return CheckOutcome::Accepted;
}

}  // namespace qalen
