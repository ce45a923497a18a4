/*
 * Turns the header's postfix notation into expression records, each one a code byte, a 16-bit
 * length and an operand. Numeric literals must parse whole. M literals are scanned byte by byte
 * for their closing delimiter. Variable codes carry a one-byte reference prefix before their
 * 16-bit number.
 */
#include "script/script_test_support.hpp"

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "base/cp932.hpp"

namespace qalen::test {

namespace {

template <class T>
T number(std::string_view text) {
    T value{};
    // The whole text must be consumed and fit T, so B7x and B300 throw rather than being
    // truncated.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("bad number in expression notation: " + std::string(text));
    return value;
}

}  // namespace

Bytes expressionBytes(std::string_view notation) {
    ByteWriter w;
    std::size_t pos = 0;
    while (pos < notation.size()) {
        if (notation[pos] == ' ') {
            ++pos;
            continue;
        }
        if (notation[pos] == 'M') {
            // The closing delimiter is the first one that is neither escaped nor a trail byte.
            char delimiter = notation.at(pos + 1);
            std::size_t close = pos + 2;
            while (close < notation.size() && notation[close] != delimiter) {
                auto c = static_cast<std::uint8_t>(notation[close]);
                bool escapedLead = c == '\\' && close + 1 < notation.size() &&
                                   cp932::isLeadByte(static_cast<std::uint8_t>(notation[close + 1]));
                // A backslash before a lead byte skips three bytes, and any other backslash or a
                // lead byte skips two. So in M"a\"b" the escaped quote does not close the literal.
                close += escapedLead ? 3 : (c == '\\' || cp932::isLeadByte(c)) ? 2 : 1;
            }
            if (close >= notation.size()) throw std::invalid_argument("unterminated M literal");
            // The operand keeps both delimiters. For M"hi", pos is 0 and close is 3, so the
            // operand is notation[1..3], which is "hi" with its quotes.
            std::string_view operand = notation.substr(pos + 1, close - pos);
            writeRecord(w, 'M',
                        ByteSpan(reinterpret_cast<const std::uint8_t*>(operand.data()), operand.size()));
            pos = close + 1;
            continue;
        }
        std::size_t end = notation.find(' ', pos);
        if (end == std::string_view::npos) end = notation.size();
        std::string_view token = notation.substr(pos, end - pos);
        pos = end;
        std::uint8_t prefix = 0;
        if (token[0] == '`' || token[0] == '#') {
            prefix = static_cast<std::uint8_t>(token[0]);
            token.remove_prefix(1);
        }
        char code = token[0];
        std::string_view rest = token.substr(1);
        ByteWriter operand;
        switch (code) {
            case 'B':
                operand.i8(number<std::int8_t>(rest));
                break;
            case 'W':
                operand.i16(number<std::int16_t>(rest));
                break;
            case 'I':
                operand.i32(number<std::int32_t>(rest));
                break;
            case 'L':
                operand.i64(number<std::int64_t>(rest));
                break;
            case 'F':
                operand.f64(std::strtod(std::string(rest).c_str(), nullptr));
                break;
            case 'H':
            case 'V':
            case 'v':
                // The prefix byte is 0 when none was given. A prefix on any other code is stripped
                // and dropped.
                operand.u8(prefix).u16(number<std::uint16_t>(rest));
                break;
            default:
                // Operand-less operations write an empty operand, and a letter followed by text
                // throws.
                if (!rest.empty()) throw std::invalid_argument("unknown token " + std::string(token));
                break;
        }
        writeRecord(w, code, operand.buffer());
    }
    return w.take();
}

}  // namespace qalen::test
