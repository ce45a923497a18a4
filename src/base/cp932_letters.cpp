#include "base/cp932_letters.hpp"

#include <array>

#include "base/cp932.hpp"

namespace qalen::cp932 {

namespace {

constexpr std::uint8_t kFirstAscii = 0x20, kLastAscii = 0x7E;
constexpr std::uint8_t kFirstKana = 0xA1, kLastKana = 0xDF;

// Full-width forms of 0x20..0x7E.
constexpr std::array<std::uint16_t, kLastAscii - kFirstAscii + 1> kFullWidthAscii = {
    0x8140, 0x8149, 0x818D, 0x8194, 0x8190, 0x8193, 0x8195, 0x818C,  //   ! " # $ % & '
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,  // ( ) * + , - . /
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,  // 0 .. 7
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,  // 8 9 : ; < = > ?
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,  // @ A .. G
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,  // H .. O
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,  // P .. W
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151,  // X Y Z [ \ ] ^ _
    0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,  // ` a .. g
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,  // h .. o
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,  // p .. w
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150,          // x y z { | } ~
};

// Full-width forms of the half-width katakana 0xA1..0xDF.
constexpr std::array<std::uint16_t, kLastKana - kFirstKana + 1> kFullWidthKana = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342,  // ｡ ｢ ｣ ､ ･ ｦ ｧ ｨ
    0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B,  // ｩ ｪ ｫ ｬ ｭ ｮ ｯ ｰ
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,  // ｱ ｲ ｳ ｴ ｵ ｶ ｷ ｸ
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,  // ｹ ｺ ｻ ｼ ｽ ｾ ｿ ﾀ
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C,  // ﾁ ﾂ ﾃ ﾄ ﾅ ﾆ ﾇ ﾈ
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,  // ﾉ ﾊ ﾋ ﾌ ﾍ ﾎ ﾏ ﾐ
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A,  // ﾑ ﾒ ﾓ ﾔ ﾕ ﾖ ﾗ ﾘ
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,          // ﾙ ﾚ ﾛ ﾜ ﾝ ﾞ ﾟ
};

void appendCode(std::string& out, std::uint16_t code) {
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

// The double-byte code of the character at `pos`, which must be a double-byte character.
std::uint16_t codeAt(std::string_view s, std::size_t pos) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[pos]) << 8 |
                                      static_cast<std::uint8_t>(s[pos + 1]));
}

// Copies `s`, handing every single byte to `single` and every double-byte code to `pair`; each appends the
// character's replacement.
template <class Single, class Pair>
std::string mapCharacters(std::string_view s, const Single& single, const Pair& pair) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        std::size_t len = charLength(s, pos);
        if (len == 2) {
            pair(out, codeAt(s, pos));
        } else {
            single(out, static_cast<std::uint8_t>(s[pos]));
        }
        pos += len;
    }
    return out;
}

// Case pairs of the double-byte letters, as ranges of code points: capital, small, length.
struct CaseRange {
    char32_t capital;
    char32_t small;
    char32_t length;
};
constexpr CaseRange kCaseRanges[] = {
    {0xFF21, 0xFF41, 26},  // full-width Latin
    {0x0391, 0x03B1, 25},  // Greek (U+03A2 has no character, and final sigma is not in the code page)
    {0x0410, 0x0430, 32},  // Cyrillic
    {0x0401, 0x0451, 1},   // Ё ё
    {0x2160, 0x2170, 10},  // Roman numerals
};

char32_t changeCase(char32_t cp, bool toCapital) {
    for (const CaseRange& range : kCaseRanges) {
        char32_t from = toCapital ? range.small : range.capital;
        char32_t to = toCapital ? range.capital : range.small;
        if (cp >= from && cp < from + range.length) return to + (cp - from);
    }
    return cp;
}

std::string convertCase(std::string_view s, bool toCapital) {
    return mapCharacters(
        s,
        [toCapital](std::string& out, std::uint8_t b) {
            if (toCapital && b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 'a' + 'A');
            if (!toCapital && b >= 'A' && b <= 'Z') b = static_cast<std::uint8_t>(b - 'A' + 'a');
            out.push_back(static_cast<char>(b));
        },
        [toCapital](std::string& out, std::uint16_t code) {
            char32_t cp = toUnicode(code);
            char32_t changed = changeCase(cp, toCapital);
            std::optional<std::uint16_t> converted = changed != cp ? fromUnicode(changed) : std::nullopt;
            appendCode(out, converted.value_or(code));
        });
}

}  // namespace

std::optional<std::uint16_t> fullWidthForm(std::uint8_t byte) {
    if (byte >= kFirstAscii && byte <= kLastAscii) return kFullWidthAscii[byte - kFirstAscii];
    if (byte >= kFirstKana && byte <= kLastKana) return kFullWidthKana[byte - kFirstKana];
    return std::nullopt;
}

std::optional<std::uint8_t> halfWidthForm(std::uint16_t code) {
    for (std::size_t i = 0; i < kFullWidthAscii.size(); ++i) {
        if (kFullWidthAscii[i] == code) return static_cast<std::uint8_t>(kFirstAscii + i);
    }
    for (std::size_t i = 0; i < kFullWidthKana.size(); ++i) {
        if (kFullWidthKana[i] == code) return static_cast<std::uint8_t>(kFirstKana + i);
    }
    return std::nullopt;
}

std::string toFullWidth(std::string_view s) {
    return mapCharacters(
        s,
        [](std::string& out, std::uint8_t b) {
            if (std::optional<std::uint16_t> full = fullWidthForm(b)) {
                appendCode(out, *full);
            } else {
                out.push_back(static_cast<char>(b));
            }
        },
        [](std::string& out, std::uint16_t code) { appendCode(out, code); });
}

std::string toHalfWidth(std::string_view s) {
    return mapCharacters(
        s, [](std::string& out, std::uint8_t b) { out.push_back(static_cast<char>(b)); },
        [](std::string& out, std::uint16_t code) {
            if (std::optional<std::uint8_t> half = halfWidthForm(code)) {
                out.push_back(static_cast<char>(*half));
            } else {
                appendCode(out, code);
            }
        });
}

std::string toUpperLetters(std::string_view s) {
    return convertCase(s, true);
}

std::string toLowerLetters(std::string_view s) {
    return convertCase(s, false);
}

}  // namespace qalen::cp932
