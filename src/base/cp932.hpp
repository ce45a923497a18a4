// Windows code page 932: the encoding of every text inside the engine (scripts, variables, file names,
// messages).
//
// A character is one byte, or a lead byte (0x81-0x9F, 0xE0-0xFC) with the byte after it; a lead byte before
// NUL or the end of the text counts as one byte on its own. UTF-8 appears only at the platform boundary and
// in reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qalen::cp932 {

inline constexpr char32_t kUndecodable = U'\u30FB';  // what an unmapped double-byte pair decodes to

constexpr bool isLeadByte(std::uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Length in bytes (1 or 2) of the character that starts at `pos` (pos < s.size()).
inline std::size_t charLength(std::string_view s, std::size_t pos) {
    return isLeadByte(static_cast<std::uint8_t>(s[pos])) && pos + 1 < s.size() && s[pos + 1] != '\0' ? 2 : 1;
}

// ASCII A-Z to a-z (and a-z to A-Z), leaving both bytes of double-byte characters untouched.
std::string toLowerAscii(std::string_view s);
std::string toUpperAscii(std::string_view s);
// '/' to '\' (and back), leaving trail bytes such as 0x5C in "表" untouched.
std::string slashesToBackslashes(std::string_view s);
std::string backslashesToSlashes(std::string_view s);
// Equality ignoring ASCII case, character by character.
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

// The length of the longest prefix of `text` of at most `maxBytes` bytes that does not end inside a
// double-byte character, and that prefix: every text cut to a byte limit is cut here.
std::size_t fitLength(std::string_view text, std::size_t maxBytes);
inline std::string_view cutToFit(std::string_view text, std::size_t maxBytes) {
    return text.substr(0, fitLength(text, maxBytes));
}

// True when the last character of `text` is the single-byte character `c`; the trail byte 0x5C of "表" is
// not a '\'. A text can only be read from its start, so this walks the whole text.
bool endsWithChar(std::string_view text, char c);
// The position of the last single-byte character `c` in `text` (trail bytes are skipped), or npos.
std::size_t findLastChar(std::string_view text, char c);

// Decodes the character at `pos` and advances `pos` past it.
char32_t decodeChar(std::string_view s, std::size_t& pos);
// Unicode code point for a single byte (< 0x100) or a double-byte code (lead << 8 | trail); kUndecodable if
// none.
char32_t toUnicode(std::uint16_t code);
// CP932 code for a code point (Windows' preferred code when several map to it), or nullopt.
std::optional<std::uint16_t> fromUnicode(char32_t codePoint);

// Whole-text conversions. toUtf8 never fails (undecodable pairs become U+30FB). fromUtf8 fails on malformed
// UTF-8 or a character with no CP932 code, unless a replacement byte is given.
std::string toUtf8(std::string_view cp932Text);
// As toUtf8, but nullopt when a character has no code point (an unmapped pair or a lone lead byte), for
// places where a lossy name could reach a different thing, such as host file names.
std::optional<std::string> toUtf8Exact(std::string_view cp932Text);
std::optional<std::string> fromUtf8(std::string_view utf8, std::optional<char> replacement = std::nullopt);

}  // namespace qalen::cp932
