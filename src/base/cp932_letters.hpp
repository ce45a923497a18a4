// Letter case and character width in code page 932, as the C run-time library of the platform treats them.
//
// Case: single bytes change only for the ASCII letters; among the double-byte characters the letters are the
// full-width Latin letters, the Greek and Cyrillic alphabets and the Roman numerals (Ⅰ..Ⅹ, ⅰ..ⅹ). A converted
// double-byte letter takes Windows' preferred code of the converted character (the lower case of Ⅰ, 0x8754,
// is ⅰ at 0xFA40); every other character keeps its bytes.
//
// Width: the single-byte characters that have a full-width form are the printable ASCII characters
// (0x20..0x7E) and the half-width katakana (0xA1..0xDF). The forms follow the JIS conventions: '"' is ″, '\''
// is ′, '\\' is ￥ and '~' is ￣; a voiced sound mark stays a mark of its own, so "ｶﾞ" becomes "カ゛". The
// half-width forms are exactly the reverse.
//
// A lead byte at the end of a text (or before a NUL) is a single byte with no case and no other width.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qalen::cp932 {

// The double-byte form of a single-byte character, or nullopt when it has none.
std::optional<std::uint16_t> fullWidthForm(std::uint8_t byte);
// The single-byte form of a double-byte character (lead << 8 | trail), or nullopt.
std::optional<std::uint8_t> halfWidthForm(std::uint16_t code);

std::string toFullWidth(std::string_view s);
std::string toHalfWidth(std::string_view s);

// ASCII letters and the double-byte letters to capitals or to small letters.
std::string toUpperLetters(std::string_view s);
std::string toLowerLetters(std::string_view s);

}  // namespace qalen::cp932
