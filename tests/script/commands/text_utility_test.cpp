/*
 * Checks the CP932-aware text steps against tables of inputs and expected results: character spans
 * taken or removed by 1-based position with their error codes, then character counts, first-byte
 * kinds and first-character codes. Each span row runs through one call, and both the error field
 * and the text of the TextStepResult are compared, with the inputs streamed on failure. Multi-byte
 * inputs are written as UTF-8 literals and turned into CP932 bytes by cp, so the tables stay
 * readable.
 */
#include "script/commands/text_utility.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"

namespace qalen::commands {
namespace {

// The extremes of the start and length arguments, to show they end in an error or a defined
// result.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The CP932 bytes of a text written here in UTF-8.
std::string cp(std::string_view utf8) {
    // value() is taken without a check, so only literals that CP932 can encode belong in these
    // tables.
    return cp932::fromUtf8(utf8).value();
}

// Shared by both span tables; error is 0 on success, and an error row also proves the text comes
// back empty.
struct SpanCase {
    std::string text;
    std::int64_t start, length;
    std::string expected;  // empty on an error
    int error;
};

TEST(TextUtility, Substring) {
    // Start is checked before length: start 6 of "abcde" fails even with length 0, and kMax with
    // length 1 reports the start. Start 2 with length 4 covers characters 2 to 5 and passes;
    // length 5 would need a sixth and gives kSubstringLength. An empty text accepts start 1 but
    // not start 2.
    const SpanCase cases[] = {
        {"abcde", 2, 3, "bcd", 0},
        {"abcde", 6, 3, "", error_code::kSubstringStart},  // start past the last character
        {"abcde", 6, 0, "", error_code::kSubstringStart},
        {"abcde", 0, 2, "ab", 0},  // 0 and 1 both mean the first character
        {"abcde", 1, 2, "ab", 0},
        {"abcde", -5, 2, "ab", 0},
        {"abcde", kMin, 2, "ab", 0},
        {"abcde", 5, 1, "e", 0},
        {"abcde", 5, 2, "", error_code::kSubstringLength},
        {"abcde", 2, 4, "bcde", 0},
        {"abcde", 2, 5, "", error_code::kSubstringLength},
        {"abcde", 3, 0, "", 0},  // no length: empty
        {"abcde", 3, -1, "", 0},
        {"abcde", kMax, 1, "", error_code::kSubstringStart},
        {"abcde", 1, kMax, "", error_code::kSubstringLength},
        {"", 1, 0, "", 0},
        {"", 0, 1, "", error_code::kSubstringLength},
        {"", 2, 0, "", error_code::kSubstringStart},
        {cp("あいう"), 2, 1, cp("い"), 0},
        {cp("aあbい"), 2, 2, cp("あb"), 0},
        {cp("あい"), 3, 0, "", error_code::kSubstringStart},
        {"a\x82", 2, 1, "\x82", 0},  // a lead byte at the end is a character of its own
    };
    for (const SpanCase& c : cases) {
        // Positions count characters, not bytes: in "aあbい", start 2 and length 2 take the three
        // bytes of "あb".
        TextStepResult result = takeSubstring(c.text, c.start, c.length);
        EXPECT_EQ(result.error, c.error) << c.text << " " << c.start << " " << c.length;
        EXPECT_EQ(result.text, c.expected) << c.text << " " << c.start << " " << c.length;
    }
}

TEST(TextUtility, DeleteCharacters) {
    // A length of 0 or less returns the text unchanged without an error, yet the empty text with
    // start 1 and length 1 still fails on the length.
    const SpanCase cases[] = {
        {"abcde", 2, 3, "ae", 0},
        {"abcde", 2, 4, "a", 0},  // up to exactly the end
        {"abcde", 2, 5, "", error_code::kDeleteLength},
        {"abcde", 6, 1, "", error_code::kDeleteStart},
        {"abcde", 2, 0, "abcde", 0},  // no length: nothing removed
        {"abcde", 2, -3, "abcde", 0},
        {"abcde", 1, 5, "", 0},
        {"abcde", 0, 1, "bcde", 0},
        {"abcde", kMax, kMax, "", error_code::kDeleteStart},
        {"", 1, 0, "", 0},
        {"", 1, 1, "", error_code::kDeleteLength},
        {cp("aあいb"), 2, 2, "ab", 0},
        {cp("あいう"), 3, 1, cp("あい"), 0},
    };
    for (const SpanCase& c : cases) {
        TextStepResult result = deleteCharacters(c.text, c.start, c.length);
        EXPECT_EQ(result.error, c.error) << c.text << " " << c.start << " " << c.length;
        EXPECT_EQ(result.text, c.expected) << c.text << " " << c.start << " " << c.length;
    }
}

// firstByteKind is nullopt on an empty text, 1 when the first character is one byte and 2 when it
// is a two-byte pair. The code of a pair is lead times 256 plus trail, as 0xFC, 0xFC gives 0xFCFC;
// an empty text gives code 0.
TEST(TextUtility, CharacterCountAndFirstCharacter) {
    struct Case {
        std::string text;
        std::size_t count;
        std::optional<std::int64_t> firstByteKind;
        std::int64_t firstCode;
    };
    const Case cases[] = {
        {"", 0, std::nullopt, 0},     {"A", 1, 1, 0x41},          {"abc", 3, 1, 0x61},
        {cp("あいう"), 3, 2, 0x82A0}, {cp("aあ"), 2, 1, 0x61},    {cp("漢a"), 2, 2, 0x8ABF},
        {"\xB1\xB2", 2, 1, 0xB1},                                  // half-width katakana are single bytes
        {"\x82", 1, 1, 0x82},                                      // a lone lead byte
        {"a\x82", 2, 1, 0x61},        {"\xFC\xFC", 1, 2, 0xFCFC},  // an unmapped pair is still one character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(countCharacters(c.text), c.count) << c.text;
        EXPECT_EQ(firstByteKind(c.text), c.firstByteKind) << c.text;
        EXPECT_EQ(firstCharacterCode(c.text), c.firstCode) << c.text;
    }
}

}  // namespace
}  // namespace qalen::commands
