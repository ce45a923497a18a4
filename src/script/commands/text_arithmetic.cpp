/*
 * Evaluates integer arithmetic written in a text by recursive descent: expression calls term, term
 * calls factor, and factor calls back into expression for a parenthesised group. All the rules
 * share one read position, pos_. peek tokenises from that position without moving it, and a rule
 * moves pos_ to the token's next offset only once it has accepted the token. A token that no rule
 * accepts ends the evaluation with the value reached so far. The entry point first shortens the
 * text through cp932::cutToFit before parsing.
 */
#include "script/commands/text_arithmetic.hpp"

#include "base/cp932.hpp"
#include "base/numeric.hpp"

namespace qalen::commands {

namespace {

struct Token {
    enum class Kind { End, Number, Symbol };
    Kind kind = Kind::End;
    std::int64_t value = 0;  // Number
    char symbol = 0;         // Symbol
    std::size_t next = 0;    // position after the token
};

class TextArithmetic {
  public:
    explicit TextArithmetic(std::string_view text) : text_(text) {}

    std::int64_t expression() {
        bool negate = false;
        // A sign is only taken before the first term. A sign after an operator reaches factor as
        // an unaccepted symbol: "2*-3" is 2*0, then minus 3, which gives -3.
        if (Token sign = peek(); isSymbol(sign, '+') || isSymbol(sign, '-')) {
            negate = sign.symbol == '-';
            pos_ = sign.next;
        }
        std::int64_t value = term();
        if (negate) value = numeric::wrappingNeg(value);
        for (;;) {
            Token op = peek();
            if (!isSymbol(op, '+') && !isSymbol(op, '-')) return value;
            pos_ = op.next;
            std::int64_t right = term();
            value =
                op.symbol == '+' ? numeric::wrappingAdd(value, right) : numeric::wrappingSub(value, right);
        }
    }

  private:
    static bool isSymbol(const Token& token, char symbol) {
        return token.kind == Token::Kind::Symbol && token.symbol == symbol;
    }

    std::int64_t term() {
        std::int64_t value = factor();
        for (;;) {
            Token op = peek();
            // Operators fold left to right, so "8/2/2" is (8/2)/2 = 2.
            if (!isSymbol(op, '*') && !isSymbol(op, '/') && !isSymbol(op, '%')) return value;
            pos_ = op.next;
            std::int64_t right = factor();
            if (op.symbol == '*') {
                value = numeric::wrappingMul(value, right);
            } else if (op.symbol == '/') {
                value = numeric::divideInteger(value, right).value_or(value);
            } else {
                value = numeric::remainderInteger(value, right).value_or(value);
            }
        }
    }

    std::int64_t factor() {
        Token token = peek();
        if (token.kind == Token::Kind::Number) {
            pos_ = token.next;
            return token.value;
        }
        // The symbol is left in place, so the callers see it and stop; "5+)" is 5+0 = 5.
        if (!isSymbol(token, '(')) return 0;
        pos_ = token.next;
        std::int64_t value = expression();
        if (Token close = peek(); isSymbol(close, ')')) pos_ = close.next;
        return value;
    }

    // The token at the current position, without consuming it.
    Token peek() const {
        std::size_t pos = pos_;
        while (pos < text_.size() && (text_[pos] == ' ' || text_[pos] == '\t')) ++pos;
        Token token;
        // An End token keeps next at 0; every caller checks the kind before it uses next.
        if (pos >= text_.size() || text_[pos] == '\n' || text_[pos] == '\0') return token;
        if (isDigit(text_[pos])) {
            token.kind = Token::Kind::Number;
            for (; pos < text_.size() && isDigit(text_[pos]); ++pos) {
                // Digits accumulate with wrapping arithmetic, so an over-long run of digits wraps
                // instead of failing.
                token.value = numeric::wrappingAdd(numeric::wrappingMul(token.value, 10), text_[pos] - '0');
            }
        } else {
            token.kind = Token::Kind::Symbol;
            token.symbol = text_[pos++];
        }
        token.next = pos;
        return token;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::int64_t evaluateTextArithmetic(std::string_view text) {
    return TextArithmetic(cp932::cutToFit(text, kTextArithmeticLimit)).expression();
}

}  // namespace qalen::commands
