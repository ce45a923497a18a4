/*
 * Converts and inspects CP932 text one character at a time, using charLength to tell single bytes
 * from lead-and-trail pairs so that a trail byte such as 0x5C is never taken for an ASCII
 * character. Case folding, slash swapping, comparison, cutting and searching all walk the text
 * from its start, because a character boundary can only be found that way. Decoding goes through
 * toUnicode and the tables of cp932_table. Encoding binary-searches the encode pairs, which must
 * be ordered by code point. The whole-text UTF-8 conversions join these with a strict UTF-8 reader
 * and a UTF-8 writer.
 */
#include "base/cp932.hpp"

#include <algorithm>

#include "base/cp932_table.hpp"

namespace qalen::cp932 {

namespace {

std::uint8_t byteAt(std::string_view s, std::size_t pos) {
    return static_cast<std::uint8_t>(s[pos]);
}

char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char raiseAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Copies `s` with `change` applied to every single-byte character; trail bytes are never touched.
template <class Change>
std::string mapSingleBytes(std::string_view s, const Change& change) {
    std::string out(s);
    for (std::size_t pos = 0; pos < out.size();) {
        std::size_t len = charLength(out, pos);
        if (len == 1) out[pos] = change(out[pos]);
        pos += len;
    }
    return out;
}

// Copies `s`, replacing the single-byte character `from` by `to`; trail bytes are never touched.
std::string replaceSingleByte(std::string_view s, char from, char to) {
    return mapSingleBytes(s, [from, to](char c) { return c == from ? to : c; });
}

// Writes `cp` as one to four UTF-8 bytes; for example U+30FB is below 0x10000 and becomes E3 83
// BB.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

struct Utf8Char {
    char32_t codePoint = 0;
    std::size_t length = 1;  // bytes consumed; on error, the length of the ill-formed part to skip
    bool valid = false;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
Utf8Char readUtf8(std::string_view s, std::size_t pos) {
    std::uint8_t b0 = byteAt(s, pos);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t need;
    char32_t cp;
    // The narrowed second-byte ranges make the reader strict: E0 needs at least A0 (no overlong
    // three-byte forms), ED at most 9F (no surrogates), F0 at least 90 (no overlong four-byte
    // forms) and F4 at most 8F (nothing above U+10FFFF); C0 and C1 never pass the lead checks.
    std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {0, 1, false};
    }
    for (std::size_t i = 1; i <= need; ++i) {
        // The error length covers only the bytes already accepted, so an out-of-range byte is read
        // again as the start of the next character; for example E3 41 skips one byte and then
        // yields 'A'.
        if (pos + i >= s.size()) return {0, i, false};
        std::uint8_t b = byteAt(s, pos + i);
        std::uint8_t min = i == 1 ? lo : 0x80, max = i == 1 ? hi : 0xBF;
        if (b < min || b > max) return {0, i, false};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, need + 1, true};
}

void appendCode(std::string& out, std::uint16_t code) {
    // Codes up to 0xFF are single-byte characters; larger codes are written lead byte first.
    if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

}  // namespace

std::string toLowerAscii(std::string_view s) {
    return mapSingleBytes(s, foldAscii);
}

std::string toUpperAscii(std::string_view s) {
    return mapSingleBytes(s, raiseAscii);
}

std::string slashesToBackslashes(std::string_view s) {
    return replaceSingleByte(s, '/', '\\');
}

std::string backslashesToSlashes(std::string_view s) {
    return replaceSingleByte(s, '\\', '/');
}

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    // Both texts are walked in step, so the character lengths must agree at every position; only
    // single bytes are folded, and double-byte characters must match exactly.
    if (a.size() != b.size()) return false;
    for (std::size_t pos = 0; pos < a.size();) {
        std::size_t len = charLength(a, pos);
        if (len != charLength(b, pos)) return false;
        if (len == 1) {
            if (foldAscii(a[pos]) != foldAscii(b[pos])) return false;
        } else if (a[pos] != b[pos] || a[pos + 1] != b[pos + 1]) {
            return false;
        }
        pos += len;
    }
    return true;
}

std::size_t fitLength(std::string_view text, std::size_t maxBytes) {
    // The walk stops before the first character that would pass the limit; for example "a"
    // followed by a double-byte character, cut to 2 bytes, gives 1.
    if (text.size() <= maxBytes) return text.size();
    std::size_t fit = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t next = pos + charLength(text, pos);
        if (next > maxBytes) break;
        fit = pos = next;
    }
    return fit;
}

std::size_t findLastChar(std::string_view text, char c) {
    std::size_t found = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t len = charLength(text, pos);
        if (len == 1 && text[pos] == c) found = pos;
        pos += len;
    }
    return found;
}

bool endsWithChar(std::string_view text, char c) {
    // A trail byte is never reported by findLastChar, so a text ending in a double-byte character
    // whose trail equals `c` gives false.
    return !text.empty() && findLastChar(text, c) == text.size() - 1;
}

char32_t decodeChar(std::string_view s, std::size_t& pos) {
    std::size_t len = charLength(s, pos);
    std::uint8_t lead = byteAt(s, pos);
    pos += len;
    // A lead byte counted as a single byte (at the end or before NUL) has no code point, so it
    // decodes to kUndecodable.
    if (len == 1) return isLeadByte(lead) ? kUndecodable : table::kSingleByte[lead];
    // `pos` has already moved past both bytes, so pos - 1 is the trail byte.
    return toUnicode(static_cast<std::uint16_t>(lead << 8 | byteAt(s, pos - 1)));
}

char32_t toUnicode(std::uint16_t code) {
    if (code < 0x100) {
        if (isLeadByte(static_cast<std::uint8_t>(code))) return kUndecodable;
        return table::kSingleByte[code];
    }
    auto lead = static_cast<std::uint8_t>(code >> 8);
    auto trail = static_cast<std::uint8_t>(code & 0xFF);
    // Trails below the table's first trail are rejected before indexing, and a table entry of 0
    // marks an unmapped pair.
    if (!isLeadByte(lead) || trail < table::kFirstTrail) return kUndecodable;
    std::uint16_t cp = table::kDoubleByte[table::leadIndex(lead)][trail - table::kFirstTrail];
    return cp == 0 ? kUndecodable : cp;
}

std::optional<std::uint16_t> fromUnicode(char32_t codePoint) {
    // Code points above U+FFFF get nullopt without a search.
    if (codePoint > 0xFFFF) return std::nullopt;
    const auto* begin = table::kEncodePairs;
    const auto* end = begin + table::kEncodePairCount;
    const auto* it = std::lower_bound(
        begin, end, codePoint, [](const table::EncodePair& p, char32_t cp) { return p.codePoint < cp; });
    // lower_bound yields the first pair not below the code point, so a missing code point needs
    // the equality check.
    if (it == end || it->codePoint != codePoint) return std::nullopt;
    return it->code;
}

std::string toUtf8(std::string_view cp932Text) {
    std::string out;
    // A double-byte pair becomes at most three UTF-8 bytes, which gives the 3/2 reservation;
    // longer output just makes the string grow.
    out.reserve(cp932Text.size() * 3 / 2);
    for (std::size_t pos = 0; pos < cp932Text.size();) appendUtf8(out, decodeChar(cp932Text, pos));
    return out;
}

std::optional<std::string> toUtf8Exact(std::string_view cp932Text) {
    std::string out;
    out.reserve(cp932Text.size() * 3 / 2);
    for (std::size_t pos = 0; pos < cp932Text.size();) {
        std::size_t start = pos;
        char32_t cp = decodeChar(cp932Text, pos);
        // U+30FB is also a real character (0x8145); only the code that decodes to it is genuine.
        if (cp == kUndecodable && cp932Text.substr(start, pos - start) != "\x81\x45") return std::nullopt;
        appendUtf8(out, cp);
    }
    return out;
}

std::optional<std::string> fromUtf8(std::string_view utf8, std::optional<char> replacement) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        Utf8Char c = readUtf8(utf8, pos);
        // The reader's length is used even on error, so each ill-formed part costs exactly one
        // replacement byte.
        pos += c.length;
        std::optional<std::uint16_t> code = c.valid ? fromUnicode(c.codePoint) : std::nullopt;
        if (code) {
            appendCode(out, *code);
        } else if (replacement) {
            out.push_back(*replacement);
        } else {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace qalen::cp932
