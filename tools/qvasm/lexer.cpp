/*
 * Turns UTF-8 qvasm source into tokens in one forward pass, and holds the CP932 helpers that the
 * listing side uses to write text back. The Lexer class walks the source with a position and a
 * line counter. At each step it picks one lexing method by the current character; that method
 * consumes its token and appends it to tokens_. Errors go into the caller's vector and scanning
 * continues. Names and text literals are converted to CP932 as they are read, so later stages see
 * engine bytes. isPlainIdentifier and quoteCp932 go the other way: they decide how a CP932 name or
 * text must be written so that tokenize reads it back to the same bytes.
 */
#include "qvasm/lexer.hpp"

#include <charconv>
#include <cstdio>

#include "base/cp932.hpp"
#include "qvasm/concat.hpp"

namespace qalen::qvasm {
namespace {

bool isIdentStart(unsigned char c) {
    // Any byte from 0x80 up counts as a letter, so a whole UTF-8 multibyte sequence stays inside
    // one name and is checked afterwards by the CP932 conversion.
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}
bool isIdentChar(unsigned char c) {
    return isIdentStart(c) || (c >= '0' && c <= '9');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// Returns -1 for a non-hex character; callers test the sign, including on the '\0' that peek
// returns past the end.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Longest first, so "+=" wins over "+".
constexpr std::string_view kPuncts[] = {"&&", "||", "==", "!=", "<=", ">=", "+=", "-=", "*=", "/=",
                                        "%=", "&=", "|=", "^=", "..", "(",  ")",  "[",  "]",  "{",
                                        "}",  ",",  ":",  "=",  "<",  ">",  "+",  "-",  "*",  "/",
                                        "%",  "&",  "|",  "^",  "!",  "`",  "#",  "$",  "@",  "."};

class Lexer {
  public:
    Lexer(std::string_view src, std::vector<LexError>& errors) : src_(src), errors_(errors) {}

    // The order of the tests matters. x" is tested before identifiers so that it starts a byte
    // literal rather than a name x, and // is tested before punctuation so that a comment is not
    // lexed as two divisions.
    std::vector<Token> run() {
        while (pos_ < src_.size()) {
            char c = src_[pos_];
            if (c == '\n') {
                push(TokenKind::EndOfLine, "\n");
                ++pos_;
                ++line_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '\\' && continuesLine()) {
                // handled in continuesLine
            } else if (c == ';') {
                // A ';' yields the same EndOfLine token as a newline but leaves line_ unchanged.
                push(TokenKind::EndOfLine, ";");
                ++pos_;
            } else if (c == '/' && peek(1) == '/') {
                while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
            } else if (c == 'x' && peek(1) == '"') {
                lexBytes();
            } else if (c == '"') {
                lexString();
            } else if (isDigit(c)) {
                lexNumber();
            } else if (isIdentStart(static_cast<unsigned char>(c))) {
                lexIdentifier();
            } else {
                lexPunct();
            }
        }
        // The token list always ends with EndOfLine then End, so the last statement is terminated
        // even without a trailing newline.
        push(TokenKind::EndOfLine, "");
        push(TokenKind::End, "");
        return std::move(tokens_);
    }

  private:
    // Returns '\0' past the end of the source, so lookahead near the end stays inside src_.
    char peek(std::size_t ahead) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0'; }
    void push(TokenKind kind, std::string text) {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.line = line_;
        tokens_.push_back(std::move(t));
    }
    void error(std::string message) { errors_.push_back({line_, std::move(message)}); }

    // A backslash followed only by blanks up to the end of the line joins the next line to this statement.
    bool continuesLine() {
        std::size_t p = pos_ + 1;
        while (p < src_.size() && (src_[p] == ' ' || src_[p] == '\t' || src_[p] == '\r')) ++p;
        if (p < src_.size() && src_[p] != '\n') return false;
        pos_ = p < src_.size() ? p + 1 : p;
        ++line_;
        return true;
    }

    void lexIdentifier() {
        std::size_t start = pos_;
        while (pos_ < src_.size() && isIdentChar(static_cast<unsigned char>(src_[pos_]))) ++pos_;
        std::string name;
        // On failure a "?" Identifier is still pushed, so the parser sees a well-formed statement.
        if (!sourceToCp932(src_.substr(start, pos_ - start), name)) {
            error(concat("name '", src_.substr(start, pos_ - start), "' has characters CP932 cannot hold"));
            name.assign(1, '?');
        }
        push(TokenKind::Identifier, std::move(name));
    }

    void lexNumber() {
        std::size_t start = pos_;
        Token t;
        t.line = line_;
        // The digits are parsed in base 16 into the 64-bit field, so at most 16 significant digits
        // fit; "0x" with no digits is an error and leaves the value 0.
        if (src_[pos_] == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            pos_ += 2;
            std::size_t digits = pos_;
            while (pos_ < src_.size() && hexValue(src_[pos_]) >= 0) ++pos_;
            auto [end, ec] = std::from_chars(src_.data() + digits, src_.data() + pos_, t.integer, 16);
            if (digits == pos_ || ec != std::errc()) error("bad hexadecimal number");
            t.kind = TokenKind::Integer;
        } else {
            while (pos_ < src_.size() && isDigit(src_[pos_])) ++pos_;
            bool real = false;
            // A '.' is taken as a decimal point only when a digit follows, so "1..5" lexes as
            // Integer 1, Punct "..", Integer 5.
            if (peek(0) == '.' && isDigit(peek(1))) {
                real = true;
                ++pos_;
                while (pos_ < src_.size() && isDigit(src_[pos_])) ++pos_;
            }
            // An exponent needs a digit, or a sign and then a digit, after the 'e'; pos_ += 2
            // steps over the 'e' and that sign or first digit. Example: "2e-3" becomes Float
            // 0.002, while in "2e" the 'e' is left and flagged as a letter after a number.
            if ((peek(0) == 'e' || peek(0) == 'E') &&
                (isDigit(peek(1)) || ((peek(1) == '-' || peek(1) == '+') && isDigit(peek(2))))) {
                real = true;
                pos_ += 2;
                while (pos_ < src_.size() && isDigit(src_[pos_])) ++pos_;
            }
            if (real) {
                auto [end, ec] = std::from_chars(src_.data() + start, src_.data() + pos_, t.real);
                if (ec != std::errc()) error("bad number");
                t.kind = TokenKind::Float;
            } else {
                auto [end, ec] = std::from_chars(src_.data() + start, src_.data() + pos_, t.integer, 10);
                // A decimal literal above the 64-bit maximum fails with result_out_of_range.
                if (ec != std::errc()) error("number too large");
                t.kind = TokenKind::Integer;
            }
        }
        // The token is still pushed with only its digits, and the trailing letters are lexed next
        // as an identifier.
        if (pos_ < src_.size() && isIdentChar(static_cast<unsigned char>(src_[pos_])))
            error("unexpected letter after a number");
        t.text = std::string(src_.substr(start, pos_ - start));
        tokens_.push_back(std::move(t));
    }

    void lexString() {
        ++pos_;
        // Plain characters collect in pendingUtf8 and are converted only at flush. A \xHH byte
        // therefore goes into out unconverted, after everything that comes before it.
        std::string out, pendingUtf8;
        auto flush = [&] {
            std::string converted;
            if (!sourceToCp932(pendingUtf8, converted)) error("text has characters CP932 cannot hold");
            out += converted;
            pendingUtf8.clear();
        };
        bool closed = false;
        while (pos_ < src_.size()) {
            char c = src_[pos_];
            // A newline ends the literal unclosed and is left for run() to turn into EndOfLine.
            if (c == '\n') break;
            ++pos_;
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                pendingUtf8.push_back(c);
                continue;
            }
            char e = peek(0);
            ++pos_;
            switch (e) {
                case 'n':
                    pendingUtf8.push_back('\n');
                    break;
                case 't':
                    pendingUtf8.push_back('\t');
                    break;
                case 'r':
                    pendingUtf8.push_back('\r');
                    break;
                case '0':
                    pendingUtf8.push_back('\0');
                    break;
                case '\\':
                    pendingUtf8.push_back('\\');
                    break;
                case '"':
                    pendingUtf8.push_back('"');
                    break;
                case 'x': {
                    // \xHH is one byte of CP932 as it stands.
                    int hi = hexValue(peek(0)), lo = hexValue(peek(1));
                    // On a bad \x only the error is recorded; the characters that follow are read
                    // as ordinary text.
                    if (hi < 0 || lo < 0) {
                        error("\\x needs two hexadecimal digits");
                        break;
                    }
                    pos_ += 2;
                    flush();
                    out.push_back(static_cast<char>(hi * 16 + lo));
                    break;
                }
                default:
                    error(std::string("unknown escape \\") + e);
                    break;
            }
        }
        // An unclosed literal still yields a String token holding what was read.
        if (!closed) error("text not closed on its line");
        flush();
        Token t;
        t.kind = TokenKind::String;
        t.text = std::move(out);
        t.line = line_;
        tokens_.push_back(std::move(t));
    }

    // Spaces between pairs are skipped, so x"0A 0B" and x"0A0B" give the same two bytes. A bad
    // character advances one position and pairing resumes from there: x"0G1F" reports two errors
    // and yields only 0x1F.
    void lexBytes() {
        pos_ += 2;
        std::string out;
        bool closed = false;
        while (pos_ < src_.size() && src_[pos_] != '\n') {
            char c = src_[pos_];
            if (c == '"') {
                ++pos_;
                closed = true;
                break;
            }
            if (c == ' ') {
                ++pos_;
                continue;
            }
            int hi = hexValue(c), lo = hexValue(peek(1));
            if (hi < 0 || lo < 0) {
                error("x\"...\" holds pairs of hexadecimal digits");
                ++pos_;
                continue;
            }
            out.push_back(static_cast<char>(hi * 16 + lo));
            pos_ += 2;
        }
        if (!closed) error("x\"...\" not closed on its line");
        Token t;
        t.kind = TokenKind::Bytes;
        t.text = std::move(out);
        t.line = line_;
        tokens_.push_back(std::move(t));
    }

    // kPuncts is scanned in order and the first match wins, which is why the two-character
    // operators are listed first.
    void lexPunct() {
        for (std::string_view p : kPuncts) {
            if (src_.substr(pos_, p.size()) == p) {
                push(TokenKind::Punct, std::string(p));
                pos_ += p.size();
                return;
            }
        }
        error(std::string("unexpected character '") + src_[pos_] + "'");
        ++pos_;
    }

    std::string_view src_;
    std::vector<LexError>& errors_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    // Lines are numbered from 1 and counted through backslash continuations as well as through
    // plain newlines.
    int line_ = 1;
};

}  // namespace

std::vector<Token> tokenize(std::string_view source, std::vector<LexError>& errors) {
    return Lexer(source, errors).run();
}

// out is left untouched when the conversion fails.
bool sourceToCp932(std::string_view utf8, std::string& out) {
    auto converted = cp932::fromUtf8(utf8);
    if (!converted) return false;
    out = std::move(*converted);
    return true;
}

std::string cp932ToUtf8(std::string_view cp932Text) {
    return cp932::toUtf8(cp932Text);
}

namespace {

// A double-byte character that reads back as itself through Unicode (not every code does: several codes share
// a character, and Unicode to CP932 picks Windows' preferred one).
bool roundTrips(std::uint8_t lead, std::uint8_t trail) {
    // The lead byte forms the high half of the code; for example, lead 0x82 with trail 0xA0 gives
    // 0x82A0.
    auto code = static_cast<std::uint16_t>(lead << 8 | trail);
    char32_t cp = cp932::toUnicode(code);
    return cp != cp932::kUndecodable && cp932::fromUnicode(cp) == code;
}

}  // namespace

bool isPlainIdentifier(std::string_view name) {
    // The first byte must be able to start an identifier, so a name beginning with a digit is
    // never plain.
    if (name.empty() || !isIdentStart(static_cast<unsigned char>(name[0]))) return false;
    for (std::size_t i = 0; i < name.size();) {
        auto b = static_cast<unsigned char>(name[i]);
        std::size_t len = cp932::charLength(name, i);
        if (len == 2) {
            // A pair that does not round-trip would lex back as a different code, so such a name
            // must be quoted, where \x can spell its bytes.
            if (!roundTrips(b, static_cast<unsigned char>(name[i + 1]))) return false;
        } else if (!isIdentChar(b) || b >= 0x80) {
            return false;  // single-byte katakana and stray bytes are written with \x in a quoted name
        }
        i += len;
    }
    return true;
}

std::string quoteCp932(std::string_view text) {
    std::string out = "\"";
    char esc[16];
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        // A round-tripping pair is written as UTF-8 so that the listing stays readable. Any other
        // pair becomes two \x escapes, which lexString appends without conversion.
        if (cp932::charLength(text, i) == 2) {
            auto trail = static_cast<unsigned char>(text[i + 1]);
            if (roundTrips(b, trail)) {
                out += cp932::toUtf8(text.substr(i, 2));
            } else {
                std::snprintf(esc, sizeof esc, "\\x%02X\\x%02X", b, trail);
                out += esc;
            }
            i += 2;
            continue;
        }
        switch (b) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                // Control bytes, 0x7F and single bytes above it become \xHH; the lexer would
                // otherwise send them through the UTF-8 to CP932 conversion.
                if (b < 0x20 || b >= 0x7F) {
                    std::snprintf(esc, sizeof esc, "\\x%02X", b);
                    out += esc;
                } else {
                    out.push_back(static_cast<char>(b));
                }
        }
        ++i;
    }
    return out + "\"";
}

}  // namespace qalen::qvasm
