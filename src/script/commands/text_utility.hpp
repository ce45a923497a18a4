// The text rules of the variable utility and information commands. Positions and counts are in characters:
// a character is one single byte or one double-byte pair (a lead byte at the very end is a character of its
// own). Start positions are 1-based, and 0 or any smaller value also means the first character.
#pragma once

#include "base/error_codes.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qalen::commands {

// A text step's new text, or the error it reports (the destination is then left alone).
struct TextStepResult {
    std::string text;
    int error = 0;
    bool ok() const { return error == 0; }
};

std::size_t countCharacters(std::string_view text);

// `length` characters from character `start` on. A length of 0 or less gives the empty text. A start past the
// last character is error_code::kSubstringStart; running out of characters is error_code::kSubstringLength.
TextStepResult takeSubstring(std::string_view text, std::int64_t start, std::int64_t length);

// The text without `length` characters from character `start` on; a length of 0 or less removes nothing.
// Errors as for the substring, with error_code::kDeleteStart and error_code::kDeleteLength. Deleting up to
// exactly the end is allowed.
TextStepResult deleteCharacters(std::string_view text, std::int64_t start, std::int64_t length);

// What the first byte is: 2 when it begins a double-byte character, else 1; nullopt for an empty text.
std::optional<std::int64_t> firstByteKind(std::string_view text);

// The code of the first character: lead byte * 256 + trail byte, or the single byte; 0 for an empty text.
std::int64_t firstCharacterCode(std::string_view text);

}  // namespace qalen::commands
