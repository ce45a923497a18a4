#include "base/cp932.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qalen {
namespace {

// glibc's converter is the oracle for every cell of the table.
class Iconv {
  public:
    Iconv(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid()) iconv_close(handle_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // The whole input converted, or nullopt when iconv refuses any of it.
    std::optional<std::string> convert(std::string_view in) {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string input(in);
        char out[32];
        char* inPtr = input.data();
        std::size_t inLeft = input.size();
        char* outPtr = out;
        std::size_t outLeft = sizeof out;
        if (iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
            inLeft != 0) {
            return std::nullopt;
        }
        return std::string(out, sizeof out - outLeft);
    }

  private:
    iconv_t handle_;
};

std::optional<char32_t> oracleDecode(Iconv& toUtf32, std::string_view bytes) {
    auto out = toUtf32.convert(bytes);
    if (!out || out->size() != 4) return std::nullopt;
    char32_t cp = 0;
    for (int i = 3; i >= 0; --i) cp = cp << 8 | static_cast<std::uint8_t>((*out)[i]);
    return cp;
}

std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

TEST(Cp932, EveryCodeDecodesAsGlibcDoes) {
    Iconv toUtf32("UTF-32LE", "CP932");
    ASSERT_TRUE(toUtf32.valid());
    // Single bytes glibc rejects take Windows' code points.
    const std::pair<int, char32_t> windowsOnly[] = {
        {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};
    for (auto [byte, cp] : windowsOnly)
        EXPECT_EQ(cp932::toUnicode(static_cast<std::uint16_t>(byte)), cp) << byte;
    for (int b = 0; b < 0x100; ++b) {
        if (cp932::isLeadByte(static_cast<std::uint8_t>(b)) || b == 0x80 || b == 0xA0 || b >= 0xFD) continue;
        auto expected = oracleDecode(toUtf32, bytes({b}));
        ASSERT_TRUE(expected) << b;
        EXPECT_EQ(cp932::toUnicode(static_cast<std::uint16_t>(b)), *expected) << b;
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!cp932::isLeadByte(static_cast<std::uint8_t>(lead))) continue;
        for (int trail = 0; trail < 0x100; ++trail) {
            auto expected = oracleDecode(toUtf32, bytes({lead, trail}));
            auto code = static_cast<std::uint16_t>(lead << 8 | trail);
            EXPECT_EQ(cp932::toUnicode(code), expected.value_or(cp932::kUndecodable)) << std::hex << code;
        }
    }
}

TEST(Cp932, EveryCodePointEncodesAsGlibcDoesExceptOneWayAliases) {
    Iconv fromUtf32("CP932", "UTF-32LE");
    ASSERT_TRUE(fromUtf32.valid());
    // glibc also encodes these look-alikes, but no code decodes to them: they are not round trips, so we
    // refuse them.
    const std::set<char32_t> glibcOneWay = {0x00A2, 0x00A3, 0x00A5, 0x00AC, 0x2014,
                                            0x2016, 0x203E, 0x2212, 0x301C};
    const std::set<char32_t> windowsSingleBytes = {0x0080, 0xF8F0, 0xF8F1, 0xF8F2, 0xF8F3};
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000) continue;
        std::string utf32(4, '\0');
        for (int i = 0; i < 4; ++i) utf32[i] = static_cast<char>((cp >> (8 * i)) & 0xFF);
        auto expected = fromUtf32.convert(utf32);
        auto ours = cp932::fromUnicode(cp);
        if (glibcOneWay.count(cp)) {
            EXPECT_FALSE(ours) << std::hex << static_cast<std::uint32_t>(cp);
        } else if (windowsSingleBytes.count(cp)) {
            EXPECT_TRUE(ours) << std::hex << static_cast<std::uint32_t>(cp);
        } else if (!expected) {
            EXPECT_FALSE(ours) << std::hex << static_cast<std::uint32_t>(cp);
        } else {
            ASSERT_TRUE(ours) << std::hex << static_cast<std::uint32_t>(cp);
            std::string ourBytes;
            if (*ours > 0xFF) ourBytes.push_back(static_cast<char>(*ours >> 8));
            ourBytes.push_back(static_cast<char>(*ours & 0xFF));
            EXPECT_EQ(ourBytes, *expected) << std::hex << static_cast<std::uint32_t>(cp);
        }
        if (ours) {  // every encoding is a round trip
            EXPECT_EQ(cp932::toUnicode(*ours), cp) << std::hex << static_cast<std::uint32_t>(cp);
        }
    }
}

TEST(Cp932, EncodingTakesWindowsPreferredCode) {
    const std::pair<char32_t, std::uint16_t> cases[] = {
        {0x7E8A, 0xFA5C},  // IBM extension kanji, not the NEC-selected 0xED40
        {0x2252, 0x81E0},  // JIS row 2, not NEC row 13's 0x8790
        {0x2235, 0x81E6},  // ∵ JIS row 2, not 0x879A or 0xFA5B
        {0xFFE2, 0x81CA},  // ¬ JIS row 2, not 0xEEF9 or 0xFA54
        {0x2160, 0x8754},  // Ⅰ NEC row 13, not 0xFA4A
        {0x2170, 0xFA40},  // ⅰ IBM, not 0xEEEF
        {0x2116, 0x8782},  // № NEC row 13, not 0xFA59
        {0xFFE4, 0xFA55},  // ￤ IBM, not 0xEEFA
        {0xFF5E, 0x8160},  // the wave dash code holds the fullwidth tilde
        {0x2225, 0x8161}, {0xFF0D, 0x817C}, {0x2015, 0x815C}, {0xE000, 0xF040},  // user-defined area
        {0x005C, 0x005C}, {0x007E, 0x007E}, {0xFF61, 0x00A1},  // halfwidth katakana are single bytes
    };
    for (auto [cp, code] : cases)
        EXPECT_EQ(cp932::fromUnicode(cp), code) << std::hex << static_cast<std::uint32_t>(cp);
    EXPECT_EQ(cp932::fromUnicode(0x1F600), std::nullopt);
    EXPECT_EQ(cp932::fromUnicode(0x00A5), std::nullopt);
}

TEST(Cp932, CharacterLengthAndDecoding) {
    struct Case {
        std::string text;
        std::size_t pos;
        std::size_t length;
        char32_t decoded;
    };
    const Case cases[] = {
        {"a", 0, 1, U'a'},
        {bytes({0x95, 0x5C}), 0, 2, U'表'},
        {bytes({0x82, 0xA0, 0x41}), 0, 2, U'あ'},
        {bytes({0x82}), 0, 1, cp932::kUndecodable},              // lead byte at the end
        {bytes({0x82, 0x00, 0x41}), 0, 1, cp932::kUndecodable},  // lead byte before NUL
        {bytes({0x41, 0x82}), 1, 1, cp932::kUndecodable},
        {bytes({0x85, 0x40}), 0, 2, cp932::kUndecodable},  // unassigned cell
        {bytes({0x81, 0x20}), 0, 2, cp932::kUndecodable},  // trail byte out of range still pairs
        {bytes({0xA0}), 0, 1, U'\uF8F0'},
        {bytes({0xB1}), 0, 1, U'ｱ'},
        {bytes({0xFA, 0x5C}), 0, 2, U'纊'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp932::charLength(c.text, c.pos), c.length) << c.pos;
        std::size_t pos = c.pos;
        EXPECT_EQ(cp932::decodeChar(c.text, pos), c.decoded);
        EXPECT_EQ(pos, c.pos + c.length);
    }
}

TEST(Cp932, CaseAndSeparatorsLeaveTrailBytesAlone) {
    const std::string hyou = bytes({0x95, 0x5C});                 // 表: trail byte is '\'
    const std::string so = bytes({0x83, 0x5C});                   // ソ
    const std::string fullA = bytes({0x82, 0x60});                // Ａ: fullwidth letters do not fold
    const std::string kanjiWithUpperTrail = bytes({0x88, 0x41});  // 亜: trail byte is 'A'

    EXPECT_EQ(cp932::toLowerAscii("ABC\\Def" + kanjiWithUpperTrail + "XY"),
              "abc\\def" + kanjiWithUpperTrail + "xy");
    EXPECT_EQ(cp932::toLowerAscii(bytes({0x82})), bytes({0x82}));
    EXPECT_EQ(cp932::toLowerAscii(bytes({0x82, 0x00, 0x41})), bytes({0x82, 0x00, 0x61}));

    EXPECT_EQ(cp932::backslashesToSlashes("a\\" + hyou + "\\" + so + ".txt"),
              "a/" + hyou + "/" + so + ".txt");
    EXPECT_EQ(cp932::slashesToBackslashes("a/" + hyou + "/b"), "a\\" + hyou + "\\b");
    EXPECT_EQ(cp932::slashesToBackslashes(bytes({0x95, 0x2F})), bytes({0x95, 0x2F}));  // pair with '/' trail

    EXPECT_TRUE(cp932::equalsIgnoreAsciiCase("Data\\" + hyou + ".PNG", "data\\" + hyou + ".png"));
    EXPECT_FALSE(cp932::equalsIgnoreAsciiCase(kanjiWithUpperTrail, bytes({0x88, 0x61})));
    EXPECT_FALSE(cp932::equalsIgnoreAsciiCase(fullA, bytes({0x82, 0x81})));
    EXPECT_FALSE(cp932::equalsIgnoreAsciiCase("ab", "abc"));
    // Same bytes, but the first text pairs them differently from the second.
    EXPECT_FALSE(cp932::equalsIgnoreAsciiCase(bytes({0x41, 0x88, 0x41}), bytes({0x61, 0x88, 0x61})));
}

TEST(Cp932, CutsToAByteLimitBetweenCharacters) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::size_t expected;
    };
    const std::vector<Case> cases = {
        {"", 5, 0},
        {"abc", 5, 3},
        {"abc", 2, 2},
        {"a\x82\xA0", 2, 1},  // the limit falls inside the double-byte character
        {"a\x82\xA0", 3, 3},
        {"a\x95\x5C", 2, 1},                 // 表: its trail byte 0x5C is not a character of its own
        {"a\x82", 2, 2},                     // a lone final lead byte is one character
        {std::string("a\x82\0b", 4), 2, 2},  // a lead byte before NUL is one character
        {"\x82\xA0\x82\xA0", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp932::fitLength(c.text, c.limit), c.expected) << c.text << " to " << c.limit;
        EXPECT_EQ(cp932::cutToFit(c.text, c.limit), std::string_view(c.text).substr(0, c.expected));
    }
}

TEST(Cp932, SeparatorsAreFoundByCharacterNotByByte) {
    const std::string hyou = bytes({0x95, 0x5C});  // 表
    struct Case {
        std::string text;
        bool endsWithBackslash;
        std::size_t lastBackslash;
    };
    const std::size_t none = std::string::npos;
    const std::vector<Case> cases = {
        {"", false, none},
        {"\\", true, 0},
        {"z:\\games\\", true, 8},
        {"z:\\games\\" + hyou, false, 8},
        {"z:\\games\\" + hyou + "\\", true, 11},
        {hyou + hyou, false, none},
        {"a" + hyou + "b", false, none},
        {bytes({0x41, 0x95, 0x5C, 0x5C}), true, 3},  // 表 then a real '\'
        {bytes({0x5C, 0x95}), false, 0},             // a lone final lead byte is a character of its own
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp932::endsWithChar(c.text, '\\'), c.endsWithBackslash) << cp932::toUtf8(c.text);
        EXPECT_EQ(cp932::findLastChar(c.text, '\\'), c.lastBackslash) << cp932::toUtf8(c.text);
    }
    EXPECT_TRUE(cp932::endsWithChar("W0/a/", '/'));
    EXPECT_FALSE(cp932::endsWithChar(hyou, '/'));
}

TEST(Cp932, Utf8RoundTrip) {
    const std::string utf8 = "abc 表示ソフト ～∥－ ｱｲｳ 纊 ⅰⅠ№ \\~";
    auto cp932Text = cp932::fromUtf8(utf8);
    ASSERT_TRUE(cp932Text);
    EXPECT_EQ(cp932::toUtf8(*cp932Text), utf8);
    EXPECT_EQ(cp932::fromUtf8("表"), bytes({0x95, 0x5C}));
    EXPECT_EQ(cp932::fromUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(cp932::toUtf8(bytes({0x41, 0x85, 0x40, 0x82})), "A・・");
    EXPECT_EQ(cp932::toUtf8(""), "");

    EXPECT_EQ(cp932::toUtf8Exact(bytes({0x41, 0x81, 0x45, 0x95, 0x5C})), "A・表");
    EXPECT_EQ(cp932::toUtf8Exact(bytes({0x41, 0x85, 0x40})), std::nullopt);  // unassigned pair
    EXPECT_EQ(cp932::toUtf8Exact(bytes({0x41, 0x82})), std::nullopt);        // lone lead byte
    EXPECT_EQ(cp932::toUtf8Exact(bytes({0x81, 0x20})), std::nullopt);        // trail byte out of range
}

TEST(Cp932, MalformedOrUnmappedUtf8) {
    const std::string bad[] = {
        bytes({0x80}),                    // lone continuation byte
        bytes({0xC3}),                    // truncated
        bytes({0xE3, 0x81}),              // truncated
        bytes({0xC0, 0xAF}),              // overlong '/'
        bytes({0xE0, 0x80, 0xAF}),        // overlong '/'
        bytes({0xED, 0xA0, 0x80}),        // surrogate
        bytes({0xF4, 0x90, 0x80, 0x80}),  // above U+10FFFF
        bytes({0xFF}),
        "\xF0\x9F\x98\x80",  // valid, but no CP932 code
        "\xC2\xA5",          // yen sign: only a one-way alias
    };
    for (const std::string& s : bad) {
        EXPECT_EQ(cp932::fromUtf8("a" + s + "b"), std::nullopt) << s.size();
        auto replaced = cp932::fromUtf8("a" + s + "b", '?');
        ASSERT_TRUE(replaced);
        EXPECT_EQ(replaced->front(), 'a');
        EXPECT_EQ(replaced->back(), 'b');
        EXPECT_NE(replaced->find('?'), std::string::npos);
    }
    EXPECT_EQ(cp932::fromUtf8("x\xE3\x81y", '?'), "x?y");  // the truncated sequence is one replacement
}

}  // namespace
}  // namespace qalen
