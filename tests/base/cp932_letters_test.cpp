#include "base/cp932_letters.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/cp932.hpp"

namespace qalen::cp932 {
namespace {

std::string cp(std::string_view utf8) {
    return fromUtf8(utf8).value();
}

// Each full-width form decodes to the character the conventions name: U+FF01 + (c - 0x21) for ASCII apart
// from the space and the JIS exceptions, and the katakana, marks and punctuation of the half-width forms.
TEST(Cp932Letters, FullWidthFormsDecodeToTheirCharacters) {
    for (int b = 0x21; b <= 0x7E; ++b) {
        char32_t expected = 0xFF01 + static_cast<char32_t>(b - 0x21);
        if (b == '"') expected = U'″';
        if (b == '\'') expected = U'′';
        if (b == '\\') expected = U'￥';
        if (b == '~') expected = U'￣';
        auto full = fullWidthForm(static_cast<std::uint8_t>(b));
        ASSERT_TRUE(full) << b;
        EXPECT_EQ(toUnicode(*full), expected) << b;
        EXPECT_EQ(halfWidthForm(*full), b);
    }
    EXPECT_EQ(toUnicode(fullWidthForm(' ').value()), U'\u3000');
    const std::u32string kana =
        U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミム"
        U"メモヤユヨラリルレロワン゛゜";
    ASSERT_EQ(kana.size(), 0xDF - 0xA1 + 1u);
    for (int b = 0xA1; b <= 0xDF; ++b) {
        auto full = fullWidthForm(static_cast<std::uint8_t>(b));
        ASSERT_TRUE(full) << b;
        EXPECT_EQ(toUnicode(*full), kana[b - 0xA1]) << b;
        EXPECT_EQ(halfWidthForm(*full), b);
    }
    for (int b : {0x00, 0x09, 0x1F, 0x7F, 0x80, 0xA0, 0xFD, 0xFF})
        EXPECT_EQ(fullWidthForm(b), std::nullopt) << b;
}

TEST(Cp932Letters, WidthConversions) {
    struct Case {
        std::string half, full;
    };
    const Case roundTrips[] = {
        {"A", cp("Ａ")},
        {"\xB1", cp("ア")},        // ｱ
        {"\xB6\xDE", cp("カ゛")},  // ｶﾞ: the voiced mark stays a character of its own
        {"\"'\\~ ", cp("″′￥￣\u3000")},
        {cp("Aあ1漢"), cp("Ａあ１漢")},  // double-byte characters stay as they are
    };
    for (const Case& c : roundTrips) {
        EXPECT_EQ(toFullWidth(c.half), c.full) << c.half;
        EXPECT_EQ(toHalfWidth(c.full), c.half) << c.half;
    }
    // No form in the other width: kept.
    for (std::string keep : {cp("ガ"), cp("あ"), cp("＂"), cp("＼"), std::string("\xFC\xFC")}) {
        EXPECT_EQ(toHalfWidth(keep), keep);
    }
    for (std::string keep : {std::string("\t\x7F\x80\xA0\xFD"), std::string("a\x82")}) {
        std::string expected = keep == "a\x82" ? cp("ａ") + "\x82" : keep;  // a lone lead byte is kept
        EXPECT_EQ(toFullWidth(keep), expected);
    }
}

TEST(Cp932Letters, CaseConversions) {
    struct Case {
        std::string text, upperAscii, upperLetters, lowerAscii, lowerLetters;
    };
    const Case cases[] = {
        {"aBc1", "ABC1", "ABC1", "abc1", "abc1"},
        {cp("ａＢ"), cp("ａＢ"), cp("ＡＢ"), cp("ａＢ"), cp("ａｂ")},
        {cp("αΩσ"), cp("αΩσ"), cp("ΑΩΣ"), cp("αΩσ"), cp("αωσ")},
        {cp("ёЯ"), cp("ёЯ"), cp("ЁЯ"), cp("ёЯ"), cp("ёя")},
        {cp("ⅰⅩ"), cp("ⅰⅩ"), cp("ⅠⅩ"), cp("ⅰⅩ"), cp("ⅰⅹ")},
        // Trail bytes in the ASCII letter range are never changed: ア is 83 41, ヂ is 83 61.
        {"\x83\x41\x83\x61", "\x83\x41\x83\x61", "\x83\x41\x83\x61", "\x83\x41\x83\x61", "\x83\x41\x83\x61"},
        {"\xB1z", "\xB1Z", "\xB1Z", "\xB1z", "\xB1z"},  // half-width katakana have no case
        {"Z\x82", "Z\x82", "Z\x82", "z\x82", "z\x82"},  // a lone lead byte stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUpperAscii(c.text), c.upperAscii) << c.text;
        EXPECT_EQ(toUpperLetters(c.text), c.upperLetters) << c.text;
        EXPECT_EQ(toLowerAscii(c.text), c.lowerAscii) << c.text;
        EXPECT_EQ(toLowerLetters(c.text), c.lowerLetters) << c.text;
    }
    // Both codes of a Roman numeral convert to the preferred code of the other case.
    EXPECT_EQ(toUpperLetters("\xEE\xEF"), "\x87\x54");  // ⅰ (the NEC-selected code) to Ⅰ
    EXPECT_EQ(toUpperLetters("\xFA\x40"), "\x87\x54");
    EXPECT_EQ(toLowerLetters("\xFA\x4A"), "\xFA\x40");  // Ⅰ (the IBM code) to ⅰ
    // A character without case keeps its own code even where the code page has two.
    EXPECT_EQ(toUpperLetters("\xEE\xF9"), "\xEE\xF9");  // ￢
}

}  // namespace
}  // namespace qalen::cp932
