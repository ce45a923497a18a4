// Argument ids of the variable utility command (102) and the variable information command (103), and the
// rules that turn the presence of arguments into what the commands do.
#pragma once

#include <cstdint>

namespace qalen::commands {

namespace utility_id {
inline constexpr std::uint8_t kSource = 0;       // reference: the source element (and its variable)
inline constexpr std::uint8_t kDestination = 1;  // reference; absent: the source is the destination
inline constexpr std::uint8_t kDeleteText = 2;
inline constexpr std::uint8_t kSubstring = 3;
inline constexpr std::uint8_t kStart = 4;   // 1-based character position
inline constexpr std::uint8_t kLength = 5;  // characters
inline constexpr std::uint8_t kConvertNumberText = 6;
inline constexpr std::uint8_t kUpperAscii = 7;
inline constexpr std::uint8_t kUpperLetters = 8;
inline constexpr std::uint8_t kLowerAscii = 9;
inline constexpr std::uint8_t kLowerLetters = 10;
inline constexpr std::uint8_t kFullWidth = 11;
inline constexpr std::uint8_t kHalfWidth = 12;
inline constexpr std::uint8_t kResize = 13;  // value with an operator byte: = += -= *= /=
inline constexpr std::uint8_t kInsertElement = 14;
inline constexpr std::uint8_t kDeleteElement = 15;
inline constexpr std::uint8_t kReset = 16;
inline constexpr std::uint8_t kResetFirstIntegerClass = 17;  // 17..20: integer classes 1..4
inline constexpr std::uint8_t kResetFirstDoubleClass = 21;   // 21..24
inline constexpr std::uint8_t kResetFirstTextClass = 25;     // 25..28
}  // namespace utility_id

// The class masks of a reset: bit c - 1 for class c, one mask per kind.
struct ResetClassMasks {
    std::uint8_t integers = 0;
    std::uint8_t doubles = 0;
    std::uint8_t texts = 0;
};

template <class IsPresent>  // bool(std::uint8_t argumentId)
ResetClassMasks resetClassMasks(const IsPresent& isPresent) {
    ResetClassMasks masks;
    for (std::uint8_t c = 0; c < 4; ++c) {
        auto bit = static_cast<std::uint8_t>(1u << c);
        if (isPresent(static_cast<std::uint8_t>(utility_id::kResetFirstIntegerClass + c)))
            masks.integers |= bit;
        if (isPresent(static_cast<std::uint8_t>(utility_id::kResetFirstDoubleClass + c)))
            masks.doubles |= bit;
        if (isPresent(static_cast<std::uint8_t>(utility_id::kResetFirstTextClass + c))) masks.texts |= bit;
    }
    return masks;
}

namespace information_id {
inline constexpr std::uint8_t kSource = 0;
inline constexpr std::uint8_t kTarget = 1;
inline constexpr std::uint8_t kKind = 2;
inline constexpr std::uint8_t kFirstByteKind = 3;
inline constexpr std::uint8_t kDimensionCount = 4;
inline constexpr std::uint8_t kFirstDimensionSize = 5;  // 5..12: sizes of dimensions 1..8
inline constexpr std::uint8_t kLastDimensionSize = 12;
inline constexpr std::uint8_t kCharacterCount = 13;
inline constexpr std::uint8_t kFindValue = 14;
inline constexpr std::uint8_t kFindSmallestText = 15;
inline constexpr std::uint8_t kFirstCharacterCode = 16;
inline constexpr std::uint8_t kIntegerValue = 17;
inline constexpr std::uint8_t kDoubleValue = 18;
inline constexpr std::uint8_t kTextValue = 19;
inline constexpr std::uint8_t kStartIndex = 20;  // default 0
inline constexpr std::uint8_t kEndIndex = 21;    // default: size of the first dimension - 1
}  // namespace information_id

}  // namespace qalen::commands
