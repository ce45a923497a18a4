#include "script/commands/text_utility.hpp"

#include <utility>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"

namespace qalen::commands {

namespace {

// Where a run of characters starts and ends, as byte offsets into the text.
struct CharacterSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    int error = 0;
};

// Skips `count` characters from byte `pos`; the byte offset reached, or nullopt when the text ends first.
std::optional<std::size_t> skipCharacters(std::string_view text, std::size_t pos, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        if (pos >= text.size()) return std::nullopt;
        pos += cp932::charLength(text, pos);
    }
    return pos;
}

// The characters a substring or a deletion covers. The start must name an existing character (the first
// character is always accepted, even in an empty text); the span must not run past the end.
CharacterSpan spanOf(std::string_view text, std::int64_t start, std::int64_t length, int startError,
                     int lengthError) {
    CharacterSpan span;
    if (start > 1) {
        std::optional<std::size_t> begin = skipCharacters(text, 0, start - 1);
        if (!begin || *begin >= text.size()) {
            span.error = startError;
            return span;
        }
        span.begin = *begin;
    }
    std::optional<std::size_t> end = skipCharacters(text, span.begin, length);
    if (!end) {
        span.error = lengthError;
        return span;
    }
    span.end = *end;
    return span;
}

}  // namespace

std::size_t countCharacters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += cp932::charLength(text, pos)) ++count;
    return count;
}

TextStepResult takeSubstring(std::string_view text, std::int64_t start, std::int64_t length) {
    CharacterSpan span =
        spanOf(text, start, length, error_code::kSubstringStart, error_code::kSubstringLength);
    if (span.error != 0) return {{}, span.error};
    return {std::string(text.substr(span.begin, span.end - span.begin)), 0};
}

TextStepResult deleteCharacters(std::string_view text, std::int64_t start, std::int64_t length) {
    CharacterSpan span = spanOf(text, start, length, error_code::kDeleteStart, error_code::kDeleteLength);
    if (span.error != 0) return {{}, span.error};
    std::string result(text.substr(0, span.begin));
    result.append(text.substr(span.end));
    return {std::move(result), 0};
}

std::optional<std::int64_t> firstByteKind(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return static_cast<std::int64_t>(cp932::charLength(text, 0));
}

std::int64_t firstCharacterCode(std::string_view text) {
    if (text.empty()) return 0;
    auto lead = static_cast<std::uint8_t>(text[0]);
    if (cp932::charLength(text, 0) == 1) return lead;
    return lead * 256 + static_cast<std::uint8_t>(text[1]);
}

}  // namespace qalen::commands
