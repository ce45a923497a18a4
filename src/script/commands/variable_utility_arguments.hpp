// Argument ids of the variable utility command (102) and the variable information command (103), and the
// rules that turn the presence of arguments into what the commands do.
#pragma once

#include <cstdint>

#include "script/command_rows.hpp"

namespace qalen::commands {

namespace utility_id {
inline constexpr std::uint8_t kSource =
    argumentId("varutil", "source");  // reference: the source element (and its variable)
inline constexpr std::uint8_t kDestination =
    argumentId("varutil", "dest");  // reference; absent: the source is the destination
inline constexpr std::uint8_t kDeleteText = argumentId("varutil", "delete");
inline constexpr std::uint8_t kSubstring = argumentId("varutil", "substr");
inline constexpr std::uint8_t kStart = argumentId("varutil", "start");    // 1-based character position
inline constexpr std::uint8_t kLength = argumentId("varutil", "length");  // characters
inline constexpr std::uint8_t kConvertNumberText = argumentId("varutil", "convert");
inline constexpr std::uint8_t kUpperAscii = argumentId("varutil", "upper");
inline constexpr std::uint8_t kUpperLetters = argumentId("varutil", "upperall");
inline constexpr std::uint8_t kLowerAscii = argumentId("varutil", "lower");
inline constexpr std::uint8_t kLowerLetters = argumentId("varutil", "lowerall");
inline constexpr std::uint8_t kFullWidth = argumentId("varutil", "full");
inline constexpr std::uint8_t kHalfWidth = argumentId("varutil", "half");
inline constexpr std::uint8_t kResize =
    argumentId("varutil", "resize");  // value with an operator byte: = += -= *= /=
inline constexpr std::uint8_t kInsertElement = argumentId("varutil", "insert");
inline constexpr std::uint8_t kDeleteElement = argumentId("varutil", "remove");
inline constexpr std::uint8_t kReset = argumentId("varutil", "reset");
inline constexpr std::uint8_t kResetFirstIntegerClass =
    argumentId("varutil", "int1");  // 17..20: integer classes 1..4
inline constexpr std::uint8_t kResetFirstDoubleClass = argumentId("varutil", "double1");  // 21..24
inline constexpr std::uint8_t kResetFirstTextClass = argumentId("varutil", "text1");      // 25..28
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
inline constexpr std::uint8_t kSource = argumentId("varinfo", "source");
inline constexpr std::uint8_t kTarget = argumentId("varinfo", "target");
inline constexpr std::uint8_t kKind = argumentId("varinfo", "kind");
inline constexpr std::uint8_t kFirstByteKind = argumentId("varinfo", "firstbyte");
inline constexpr std::uint8_t kDimensionCount = argumentId("varinfo", "dimcount");
inline constexpr std::uint8_t kFirstDimensionSize =
    argumentId("varinfo", "size1");  // 5..12: sizes of dimensions 1..8
inline constexpr std::uint8_t kLastDimensionSize = argumentId("varinfo", "size8");
inline constexpr std::uint8_t kCharacterCount = argumentId("varinfo", "length");
inline constexpr std::uint8_t kFindValue = argumentId("varinfo", "find");
inline constexpr std::uint8_t kFindSmallestText = argumentId("varinfo", "smallest");
inline constexpr std::uint8_t kFirstCharacterCode = argumentId("varinfo", "code");
inline constexpr std::uint8_t kIntegerValue = argumentId("varinfo", "ivalue");
inline constexpr std::uint8_t kDoubleValue = argumentId("varinfo", "dvalue");
inline constexpr std::uint8_t kTextValue = argumentId("varinfo", "tvalue");
inline constexpr std::uint8_t kStartIndex = argumentId("varinfo", "from");  // default 0
inline constexpr std::uint8_t kEndIndex =
    argumentId("varinfo", "to");  // default: size of the first dimension - 1
}  // namespace information_id

}  // namespace qalen::commands
