#include "qvasm/system_variables.hpp"

namespace qalen::qvasm {
namespace {

struct Range {
    std::uint16_t first;
    std::uint16_t last;
    ValueKind kind;
    std::uint32_t elements;  // 0: a plain variable without dimensions
};

constexpr std::uint32_t kCallSlots = 17;  // parameters and return values are numbered from 1 to 16

constexpr Range kRanges[] = {
    {0, 0, ValueKind::Integer, 16},  // local time and start-up time fields
    {1, 1, ValueKind::Integer, 5},   // timeGetTime and script timers 1..4
    {2, 7, ValueKind::Integer, 0},
    {9, 9, ValueKind::Integer, 0},
    {10, 10, ValueKind::Double, 0},  // pi
    {11, 11, ValueKind::Integer, 0},
    {12, 12, ValueKind::Text, 9},  // command-line arguments 0..8
    {13, 13, ValueKind::Integer, 0},
    {14, 14, ValueKind::Text, 8192},  // dropped files
    {15, 15, ValueKind::Integer, 0},
    {48, 49, ValueKind::Integer, 0},
    {50, 50, ValueKind::Integer, 1},  // indirect: the subscript is a reference value
    {51, 51, ValueKind::Double, 1},
    {52, 52, ValueKind::Text, 1},
    {53, 53, ValueKind::Integer, kCallSlots},
    {54, 54, ValueKind::Double, kCallSlots},
    {55, 55, ValueKind::Text, kCallSlots},
    {56, 56, ValueKind::Integer, kCallSlots},
    {57, 59, ValueKind::Integer, 0},
    {60, 60, ValueKind::Integer, kCallSlots},
    {61, 61, ValueKind::Double, kCallSlots},
    {62, 62, ValueKind::Text, kCallSlots},
    {63, 63, ValueKind::Integer, kCallSlots},
    {64, 66, ValueKind::Integer, 0},
    {67, 67, ValueKind::Integer, kCallSlots},
    {68, 68, ValueKind::Double, kCallSlots},
    {69, 69, ValueKind::Text, kCallSlots},
    {70, 70, ValueKind::Integer, 65536},  // kind of a variable, by number
    {103, 107, ValueKind::Text, 0},       // folders
    {108, 121, ValueKind::Integer, 0},
    {122, 123, ValueKind::Text, 0},  // message text and codes
    {124, 124, ValueKind::Integer, 0},
    {125, 125, ValueKind::Text, 0},  // current thread name
    {126, 126, ValueKind::Integer, 0},
    {127, 127, ValueKind::Text, 65536},  // one character by its code
    {128, 131, ValueKind::Text, 0},      // tree roots and bases
    {132, 143, ValueKind::Integer, 0},
    {144, 144, ValueKind::Integer, 1024},  // key counter by input number
    {145, 146, ValueKind::Integer, 0},
    {147, 275, ValueKind::Integer, 0},    // key counters by key number
    {276, 279, ValueKind::Integer, 16},   // joystick directions
    {280, 280, ValueKind::Integer, 512},  // joystick buttons, 32 per joystick
    {281, 409, ValueKind::Integer, 0},    // press counts by key number
    {410, 413, ValueKind::Integer, 16},
    {414, 414, ValueKind::Integer, 512},
    {415, 542, ValueKind::Integer, 0},  // input numbers of key numbers
    {543, 546, ValueKind::Integer, 16},
    {547, 547, ValueKind::Integer, 512},
};

}  // namespace

std::vector<SystemVariable> systemVariables() {
    std::vector<SystemVariable> out;
    for (const Range& range : kRanges) {
        for (unsigned n = range.first; n <= range.last; ++n) {
            SystemVariable v{static_cast<std::uint16_t>(n), range.kind, {}};
            if (range.elements) v.dims.push_back(range.elements);
            out.push_back(std::move(v));
        }
    }
    return out;
}

ValueKind systemVariableKind(std::uint16_t number) {
    for (const Range& range : kRanges)
        if (number >= range.first && number <= range.last) return range.kind;
    return ValueKind::Integer;
}

}  // namespace qalen::qvasm
