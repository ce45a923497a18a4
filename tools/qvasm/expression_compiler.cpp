/*
 * Turns expression tokens into postfix operation records and turns records back into source text.
 * Compiler is a precedence-climbing parser over a TokenCursor: binary calls unary, which calls
 * primary. Each appends its records to records_ as it goes, so an operator's record always follows
 * its operands' records. Each also returns a Sub that carries the static type, whether doubles
 * occur, and whether the result is a lone literal. A brace block switches to parsePostfix, which
 * takes records spelled out one at a time. The infix printer replays records on a stack of Pieces,
 * and postfixText writes the block form.
 */
#include "qvasm/expression_compiler.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qalen::qvasm {
namespace {

// One binary operator: its source token, its record code and its binding strength. A higher
// precedence binds tighter.
struct BinaryOp {
    const char* token;
    std::uint8_t code;
    int precedence;
};

// Precedence runs from 1 (||) to 9 (* / %). Unary minus uses 10 and primaries use 11; the printer
// relies on these values when it adds parentheses. Each code appears only once, so the lookup by
// code cannot be ambiguous.
constexpr BinaryOp kBinaryOps[] = {
    {"||", op::LogicalOr, 1}, {"&&", op::LogicalAnd, 2}, {"|", op::BitOr, 3},         {"^", op::BitXor, 4},
    {"&", op::BitAnd, 5},     {"==", op::Equal, 6},      {"!=", op::NotEqual, 6},     {"<", op::Less, 7},
    {"<=", op::LessEqual, 7}, {">", op::Greater, 7},     {">=", op::GreaterEqual, 7}, {"+", op::Add, 8},
    {"-", op::Subtract, 8},   {"*", op::Multiply, 9},    {"/", op::Divide, 9},        {"%", op::Remainder, 9},
};
constexpr int kMaxBinaryPrecedence = 9;
constexpr int kUnaryPrecedence = 10;
constexpr int kPrimaryPrecedence = 11;

// Matches only Punct tokens whose text equals a token exactly, so a two-character operator such as
// "<=" must reach here as a single token.
const BinaryOp* binaryOpByToken(const Token& t) {
    if (t.kind != TokenKind::Punct) return nullptr;
    for (const BinaryOp& b : kBinaryOps)
        if (t.text == b.token) return &b;
    return nullptr;
}

const BinaryOp* binaryOpByCode(std::uint8_t code) {
    for (const BinaryOp& b : kBinaryOps)
        if (b.code == code) return &b;
    return nullptr;
}

// Every kind other than Double and Text counts as Integer.
StaticType kindType(ValueKind kind) {
    switch (kind) {
        case ValueKind::Double:
            return StaticType::Double;
        case ValueKind::Text:
            return StaticType::Text;
        default:
            return StaticType::Integer;
    }
}

struct Sub {
    StaticType type = StaticType::Unknown;
    bool floating = false;
    // For a combined expression, start is the left operand's start.
    std::size_t start = 0;  // first record of this sub-expression
    // When set, the literal is the last record in records_, which unary() rewrites in place when
    // it folds a minus.
    bool literal = false;   // a single number literal (unary minus folds into it)
};

class Compiler {
  public:
    Compiler(TokenCursor& cursor, const SymbolLookup& symbols) : c_(cursor), symbols_(symbols) {}

    // Parses one expression starting at the lowest precedence. It stops at the first token that is
    // not a binary operator and leaves that token for the caller.
    CompiledExpression run() {
        Sub s = binary(1);
        return {std::move(records_), s.type, s.floating, integerOnly_};
    }

    // The current token must be "{".
    std::vector<ExprRecord> postfix() {
        parsePostfix();
        return std::move(records_);
    }

  private:
    // The right operand is parsed at precedence + 1, which makes equal-precedence operators
    // left-associative. For a - b - c, the inner call returns b when it meets the second '-',
    // because 8 < 9. The loop then goes on, giving the records a b - c -.
    Sub binary(int minPrecedence) {
        Sub left = unary();
        for (;;) {
            const BinaryOp* b = binaryOpByToken(c_.peek());
            if (!b || b->precedence < minPrecedence) return left;
            // The line is read before next() so that an error reports the operator's line.
            int line = c_.peek().line;
            c_.next();
            Sub right = binary(b->precedence + 1);
            records_.push_back(plainRecord(b->code));
            // The flag is a member and is never cleared, so one of these operators anywhere,
            // including inside parentheses or subscripts, marks the whole expression.
            if (b->code == op::Remainder || b->code == op::BitAnd || b->code == op::BitOr ||
                b->code == op::BitXor)
                integerOnly_ = true;
            left = combine(*b, left, right, line);
        }
    }

    // Unknown on either side makes + give Unknown and skips its text/number check. For the
    // arithmetic operators, a Text side is still an error even if the other side is Unknown. For
    // example, Integer + Double gives Double, Text + Text gives Text, and Text == Integer throws.
    Sub combine(const BinaryOp& b, const Sub& l, const Sub& r, int line) {
        Sub out;
        out.start = l.start;
        out.floating = l.floating || r.floating;
        bool lText = l.type == StaticType::Text, rText = r.type == StaticType::Text;
        bool unknown = l.type == StaticType::Unknown || r.type == StaticType::Unknown;
        switch (b.code) {
            case op::Add:
                if (!unknown && lText != rText) throw SourceError(line, "cannot add a text and a number");
                out.type = unknown ? StaticType::Unknown
                           : lText ? StaticType::Text
                           : (l.type == StaticType::Double || r.type == StaticType::Double)
                               ? StaticType::Double
                               : StaticType::Integer;
                break;
            case op::Subtract:
            case op::Multiply:
            case op::Divide:
            case op::Remainder:
                if (lText || rText) throw SourceError(line, std::string("'") + b.token + "' needs numbers");
                out.type = unknown ? StaticType::Unknown
                           : (l.type == StaticType::Double || r.type == StaticType::Double)
                               ? StaticType::Double
                               : StaticType::Integer;
                break;
            case op::Equal:
            case op::NotEqual:
                if (!unknown && lText != rText)
                    throw SourceError(line, "cannot compare a text with a number");
                out.type = StaticType::Integer;
                break;
            // The comparisons, logical operators and bitwise operators always give Integer and
            // reject text.
            default:
                if (lText || rText) throw SourceError(line, std::string("'") + b.token + "' needs numbers");
                out.type = StaticType::Integer;
                break;
        }
        return out;
    }

    // A minus before a lone literal is folded into that literal instead of producing a Negate
    // record: -5 gives one PushI8 of -5. Because literal stays set, --5 folds twice, back to 5.
    Sub unary() {
        if (c_.peek().isPunct("-")) {
            int line = c_.next().line;
            Sub s = unary();
            if (s.literal) {
                ExprRecord& lit = records_.back();
                if (auto v = integerLiteral(lit)) {
                    // The negation is done in unsigned arithmetic so that INT64_MIN does not
                    // overflow. integerRecord then picks the width again: 128 is stored as
                    // PushI16, and its negation, -128, becomes PushI8. An explicit-width literal
                    // such as W(5) is rewritten at the narrowest width as well.
                    lit = integerRecord(static_cast<std::int64_t>(0ull - static_cast<std::uint64_t>(*v)));
                } else if (auto d = doubleLiteral(lit)) {
                    lit = doubleRecord(-*d);
                }
                return s;
            }
            if (s.type == StaticType::Text) throw SourceError(line, "cannot negate a text");
            records_.push_back(plainRecord(op::Negate));
            s.literal = false;
            return s;
        }
        // A unary plus produces no record and no type check.
        if (c_.peek().isPunct("+")) c_.next();
        return primary();
    }

    Sub primary() {
        const Token& t = c_.peek();
        Sub s;
        // start is taken before this primary appends any record.
        s.start = records_.size();
        switch (t.kind) {
            case TokenKind::Integer: {
                c_.next();
                // A literal written in hexadecimal may use all 64 bits; a decimal one must fit (its negation
                // is folded, so 9223372036854775808 is accepted only to make INT64_MIN).
                bool hex = t.text.size() > 1 && (t.text[1] == 'x' || t.text[1] == 'X');
                // A hexadecimal literal is reinterpreted as signed: 0xFFFFFFFFFFFFFFFF becomes -1
                // and is stored as PushI8.
                if (!hex && t.integer > 0x8000000000000000ull)
                    throw SourceError(t.line, "number " + t.text + " does not fit in 64 bits");
                records_.push_back(integerRecord(static_cast<std::int64_t>(t.integer)));
                s.type = StaticType::Integer;
                s.literal = true;
                return s;
            }
            case TokenKind::Float:
                c_.next();
                records_.push_back(doubleRecord(t.real));
                s.type = StaticType::Double;
                s.floating = true;
                s.literal = true;
                return s;
            case TokenKind::String: {
                c_.next();
                auto rec = textRecord(t.text);
                if (!rec)
                    throw SourceError(t.line,
                                      "text cannot be compiled (it ends inside a double-byte character)");
                records_.push_back(std::move(*rec));
                s.type = StaticType::Text;
                return s;
            }
            case TokenKind::Punct:
                if (t.text == "(") {
                    c_.next();
                    Sub inner = binary(1);
                    c_.expectPunct(")");
                    // Clearing literal means -(5) produces a Negate record instead of folding the
                    // minus.
                    inner.literal = false;
                    return inner;
                }
                if (t.text == "{") {
                    parsePostfix();
                    return postfixSub(s.start);
                }
                // A leading $, ` or # always starts a variable reference.
                if (t.text == "$" || t.text == "`" || t.text == "#") return variable(s.start);
                break;
            case TokenKind::Identifier:
                // An identifier followed by "(" is a function call; any other identifier is a
                // variable name.
                if (c_.peek(1).isPunct("(")) return function(s.start);
                return variable(s.start);
            default:
                break;
        }
        // fail() always throws, so control never reaches the end of primary.
        c_.fail(t.kind == TokenKind::EndOfLine || t.kind == TokenKind::End
                    ? "expression expected"
                    : "unexpected '" + t.text + "' in expression");
    }

    // Type of a postfix block, guessed from its last record; the selector can always be given explicitly.
    Sub postfixSub(std::size_t start) {
        // floating is set if a PushDouble appears anywhere in the block. The type is Text only
        // when the last record is PushText or NumberToText: { B 1 s } gives Text, and { F 1.5 B 2
        // + } gives Double.
        Sub s;
        s.start = start;
        for (std::size_t i = start; i < records_.size(); ++i)
            if (records_[i].code == op::PushDouble) s.floating = true;
        std::uint8_t last = records_.size() > start ? records_.back().code : 0;
        s.type = last == op::PushText || last == op::NumberToText ? StaticType::Text
                 : s.floating                                     ? StaticType::Double
                                                                  : StaticType::Integer;
        return s;
    }

    // An optional leading minus is applied in unsigned arithmetic, so -0x8000000000000000 gives
    // INT64_MIN. There is no range check here; callers check the width.
    std::int64_t signedConstant() {
        bool negative = c_.acceptPunct("-");
        const Token& t = c_.next();
        if (t.kind != TokenKind::Integer) c_.fail("integer constant expected");
        std::uint64_t v = t.integer;
        return static_cast<std::int64_t>(negative ? 0ull - v : v);
    }

    // An integer token is also accepted and is converted to double.
    double realConstant() {
        bool negative = c_.acceptPunct("-");
        const Token& t = c_.next();
        double v = 0;
        if (t.kind == TokenKind::Float) {
            v = t.real;
        } else if (t.kind == TokenKind::Integer) {
            v = static_cast<double>(t.integer);
        } else {
            c_.fail("number constant expected");
        }
        return negative ? -v : v;
    }

    // The name token and "(" are consumed here. num and str take a full expression; the other
    // functions take only a constant.
    Sub function(std::size_t start) {
        const Token& name = c_.next();
        int line = name.line;
        c_.expectPunct("(");
        Sub s;
        s.start = start;
        const std::string& f = name.text;
        if (f == "num" || f == "str") {
            Sub arg = binary(1);
            c_.expectPunct(")");
            if (f == "num") {
                // An Unknown argument is accepted. The result is Integer whatever the argument is.
                if (arg.type != StaticType::Text && arg.type != StaticType::Unknown)
                    throw SourceError(line, "num() converts a text");
                records_.push_back(plainRecord(op::TextToNumber));
                s.type = StaticType::Integer;
            } else {
                if (arg.type == StaticType::Text) throw SourceError(line, "str() converts a number");
                records_.push_back(plainRecord(op::NumberToText));
                s.type = StaticType::Text;
            }
            s.floating = arg.floating;
            return s;
        }
        // The width is checked by a round trip: B(200) is truncated to -56, and since -56 != 200
        // an error is thrown, while B(-1) passes. The function's letter is also its operation
        // code.
        if (f == "B" || f == "W" || f == "I" || f == "L") {
            std::int64_t v = signedConstant();
            c_.expectPunct(")");
            std::uint8_t code = static_cast<std::uint8_t>(f[0]);
            ExprRecord rec = integerRecordOfWidth(code, v);
            if (integerLiteral(rec) != v) throw SourceError(line, f + "() value does not fit its width");
            records_.push_back(std::move(rec));
            s.type = StaticType::Integer;
            s.literal = true;
            return s;
        }
        // bits() reinterprets the 64 bits of an integer token as a double, so any bit pattern can
        // be written, including the non-finite values the printer emits this way. Unlike F, it
        // accepts no minus sign.
        if (f == "F" || f == "bits") {
            double v = 0;
            if (f == "F") {
                v = realConstant();
            } else {
                const Token& t = c_.next();
                if (t.kind != TokenKind::Integer) c_.fail("bits() takes the 64 bits of a double");
                v = std::bit_cast<double>(t.integer);
            }
            c_.expectPunct(")");
            records_.push_back(doubleRecord(v));
            s.type = StaticType::Double;
            s.floating = true;
            s.literal = true;
            return s;
        }
        throw SourceError(line, "unknown function '" + f + "'");
    }

    // Variable reference: [` or #] (name | $number) [ [] | [i, j] [k] ... ]
    Sub variable(std::size_t start) {
        // A ` or # prefix makes the reference Integer regardless of the variable's declared kind.
        VariablePrefix prefix = VariablePrefix::Value;
        if (c_.acceptPunct("`"))
            prefix = VariablePrefix::Backtick;
        else if (c_.acceptPunct("#"))
            prefix = VariablePrefix::Hash;
        const Token& t = c_.peek();
        int line = t.line;
        VariableInfo info = variableName();
        Sub s;
        s.start = start;
        s.type = prefix != VariablePrefix::Value ? StaticType::Integer : kindType(info.kind);
        s.floating = s.type == StaticType::Double;
        // There are three record shapes: a plain reference (PushVariable); name[] (PushWhole); and
        // subscripts, which are BeginSubscript, then the index records, then CloseSubscript. For
        // example, a[1, 2][3] gives V a, B 1, ',', B 2, ',', B 3, ')'.
        if (!c_.peek().isPunct("[")) {
            records_.push_back(variableRecord(op::PushVariable, prefix, info.number));
            return s;
        }
        if (c_.peek(1).isPunct("]")) {
            c_.next();
            c_.next();
            records_.push_back(variableRecord(op::PushWhole, prefix, info.number));
            s.floating = false;
            s.type = StaticType::Integer;  // a whole variable pushes 0; commands read the variable report
            return s;
        }
        records_.push_back(variableRecord(op::BeginSubscript, prefix, info.number));
        int count = 0;
        while (c_.acceptPunct("[")) {
            for (;;) {
                // The Separator goes before each index after the first, so it lands between the
                // previous index's records and this one's.
                if (count > 0) records_.push_back(plainRecord(op::Separator));
                Sub index = binary(1);
                if (index.type == StaticType::Text) throw SourceError(line, "a subscript must be a number");
                ++count;
                if (!c_.acceptPunct(",")) break;
            }
            c_.expectPunct("]");
        }
        records_.push_back(plainRecord(op::CloseSubscript));
        // A negative dimCount means the count is not known, and no check is made.
        if (info.dimCount >= 0 && info.dimCount != count && !isIndirect(info.number))
            throw SourceError(line, "variable has " + std::to_string(info.dimCount) + " dimensions, " +
                                        std::to_string(count) + " subscripts given");
        return s;
    }

    // For these four numbers, the subscript count is not checked against dimCount.
    static bool isIndirect(std::uint16_t number) {
        return number == 50 || number == 51 || number == 52 || number == 70;
    }

    // The $n form first asks the symbol table. If the number is not found, it builds an entry
    // whose kind comes from systemVariableKind below 1000 and is Integer otherwise, leaving the
    // other fields at their defaults. A name must be known; if it is not, the error shows it
    // converted to UTF-8.
    VariableInfo variableName() {
        const Token& t = c_.next();
        if (t.isPunct("$")) {
            const Token& n = c_.next();
            if (n.kind != TokenKind::Integer || n.integer > 0xFFFF)
                c_.fail("variable number 0..65535 expected after $");
            auto number = static_cast<std::uint16_t>(n.integer);
            if (auto info = symbols_.variableByNumber(number)) return *info;
            VariableInfo info;
            info.number = number;
            info.kind = number < 1000 ? systemVariableKind(number) : ValueKind::Integer;
            return info;
        }
        if (t.kind != TokenKind::Identifier) c_.fail("variable expected");
        auto info = symbols_.variable(t.text);
        if (!info) throw SourceError(t.line, "unknown variable '" + cp932ToUtf8(t.text) + "'");
        return *info;
    }

    // Each token becomes one record. The block must close before the end of the line.
    void parsePostfix() {
        c_.expectPunct("{");
        while (!c_.acceptPunct("}")) {
            const Token& t = c_.peek();
            if (t.kind == TokenKind::EndOfLine || t.kind == TokenKind::End)
                c_.fail("postfix block not closed");
            c_.next();
            if (t.kind == TokenKind::Punct && t.text.size() == 1 &&
                isPlainOperation(static_cast<std::uint8_t>(t.text[0]))) {
                records_.push_back(plainRecord(static_cast<std::uint8_t>(t.text[0])));
                continue;
            }
            if (t.kind != TokenKind::Identifier) c_.fail("unexpected '" + t.text + "' in postfix block");
            const std::string& w = t.text;
            // Single-letter identifiers that are plain codes, such as A, O, R or S, give plain
            // records the same way punctuation codes do.
            if (w.size() == 1 && isPlainOperation(static_cast<std::uint8_t>(w[0]))) {
                records_.push_back(plainRecord(static_cast<std::uint8_t>(w[0])));
            } else if (w == "B" || w == "W" || w == "I" || w == "L") {
                std::int64_t v = signedConstant();
                ExprRecord rec = integerRecordOfWidth(static_cast<std::uint8_t>(w[0]), v);
                if (integerLiteral(rec) != v) throw SourceError(t.line, w + " value does not fit its width");
                records_.push_back(std::move(rec));
            } else if (w == "F") {
                records_.push_back(doubleRecord(realConstant()));
            } else if (w == "M") {
                const Token& s = c_.next();
                if (s.kind != TokenKind::String) c_.fail("M takes a text");
                auto rec = textRecord(s.text);
                if (!rec) throw SourceError(s.line, "text cannot be compiled");
                records_.push_back(std::move(*rec));
            } else if (w == "H" || w == "V" || w == "v") {
                VariablePrefix prefix = VariablePrefix::Value;
                if (c_.acceptPunct("`"))
                    prefix = VariablePrefix::Backtick;
                else if (c_.acceptPunct("#"))
                    prefix = VariablePrefix::Hash;
                std::uint16_t number = 0;
                if (c_.peek().kind == TokenKind::Integer) {
                    const Token& n = c_.next();
                    if (n.integer > 0xFFFF) c_.fail("variable number out of range");
                    number = static_cast<std::uint16_t>(n.integer);
                } else {
                    number = variableName().number;
                }
                records_.push_back(variableRecord(static_cast<std::uint8_t>(w[0]), prefix, number));
            } else if (w == "rec") {
                const Token& code = c_.next();
                const Token& bytes = c_.next();
                if (code.kind != TokenKind::Integer || code.integer > 255 || bytes.kind != TokenKind::Bytes)
                    c_.fail("rec takes an operation code and x\"operand bytes\"");
                if (bytes.text.size() > 0xFFFF) c_.fail("operand too long");
                records_.push_back(
                    {static_cast<std::uint8_t>(code.integer), Bytes(bytes.text.begin(), bytes.text.end())});
            } else {
                c_.fail("unknown postfix operation '" + w + "'");
            }
        }
    }

    TokenCursor& c_;
    const SymbolLookup& symbols_;
    std::vector<ExprRecord> records_;
    // Set once any of %, &, |, ^ is compiled, and never reset.
    bool integerOnly_ = false;
};

// ---- decompiling ----

struct Piece {
    // Pieces default to primary precedence, so they are never put in parentheses.
    Piece(std::string t, int p = kPrimaryPrecedence) : text(std::move(t)), precedence(p) {}
    std::string text;
    int precedence;
    // A marker sits on the stack from BeginSubscript until ')'. pop() refuses to take a marker as
    // an operand.
    bool subscriptMarker = false;
    std::vector<std::string> indexes;  // for a marker: the indexes collected so far
};

std::string variableText(const VariableOperand& v, const SymbolLookup& symbols) {
    std::string prefix = v.prefix == VariablePrefix::Backtick ? "`"
                         : v.prefix == VariablePrefix::Hash   ? "#"
                                                              : "";
    return prefix + symbols.nameOf(v.number);
}

// Two uppercase hex digits per byte: the bytes 0x01 and 0xAB give x"01AB".
std::string hexBytes(const Bytes& bytes) {
    std::string out = "x\"";
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
    }
    return out + "\"";
}

}  // namespace

// A peek past the end returns the last token, so tokens_ must not be empty.
const Token& TokenCursor::peek(std::size_t ahead) const {
    std::size_t p = pos_ + ahead;
    return tokens_[p < tokens_.size() ? p : tokens_.size() - 1];
}

bool TokenCursor::atStatementEnd() const {
    TokenKind k = peek().kind;
    return k == TokenKind::EndOfLine || k == TokenKind::End;
}

bool TokenCursor::acceptPunct(std::string_view p) {
    if (!peek().isPunct(p)) return false;
    next();
    return true;
}

bool TokenCursor::acceptWord(std::string_view w) {
    if (!peek().isWord(w)) return false;
    next();
    return true;
}

void TokenCursor::expectPunct(std::string_view p) {
    if (!acceptPunct(p)) fail("'" + std::string(p) + "' expected");
}

// The error carries the line of the current, not yet consumed, token.
void TokenCursor::fail(const std::string& message) const {
    throw SourceError(peek().line, message);
}

// For example, 42 gives "$42".
std::string numberedVariableName(std::uint16_t number) {
    std::string name = std::to_string(number);
    name.insert(name.begin(), '$');
    return name;
}

// A non-text expression gives 1, or 2 if it holds doubles. A text expression gives 3, or 4 if it
// holds doubles. Unknown counts as non-text.
std::uint8_t defaultSelector(const CompiledExpression& expr) {
    if (expr.type == StaticType::Text) return expr.floating ? 4 : 3;
    return expr.floating ? 2 : 1;
}

CompiledExpression compileExpression(TokenCursor& cursor, const SymbolLookup& symbols) {
    return Compiler(cursor, symbols).run();
}

std::vector<ExprRecord> compilePostfixBlock(TokenCursor& cursor, const SymbolLookup& symbols) {
    return Compiler(cursor, symbols).postfix();
}

// Only the first lexer error is reported, and the whole text must be exactly one expression.
CompiledExpression compileExpressionText(const std::string& text, const SymbolLookup& symbols) {
    std::vector<LexError> errors;
    std::vector<Token> tokens = tokenize(text, errors);
    if (!errors.empty()) throw SourceError(errors[0].line, errors[0].message);
    TokenCursor cursor(tokens);
    CompiledExpression e = compileExpression(cursor, symbols);
    if (!cursor.atStatementEnd()) cursor.fail("unexpected '" + cursor.peek().text + "' after the expression");
    return e;
}

// to_chars gives the shortest form that converts back to the same value. ".0" is added when there
// is no point or exponent, so 3 prints as "3.0" and lexes as a float again. A non-finite value
// gives nullopt.
std::optional<std::string> doubleText(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return std::nullopt;
    std::string text(buf, end);
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    // "1e+20" lexes as a float; make sure the exponent has digits the lexer accepts.
    return text;
}

// Each literal or variable pushes a Piece, and each operator pops its operands and pushes the
// combined text. Any record that has no infix spelling, or that finds the wrong operands on the
// stack, makes the result nullopt.
std::optional<std::string> decompileInfix(const std::vector<ExprRecord>& records,
                                          const SymbolLookup& symbols) {
    std::vector<Piece> stack;
    auto pop = [&stack]() -> std::optional<Piece> {
        if (stack.empty() || stack.back().subscriptMarker) return std::nullopt;
        Piece p = std::move(stack.back());
        stack.pop_back();
        return p;
    };
    auto wrap = [](const Piece& p, bool needParens) { return needParens ? "(" + p.text + ")" : p.text; };
    for (const ExprRecord& r : records) {
        // A literal at its narrowest width prints as a plain number; a PushI16 holding 5 prints as
        // W(5) so that its width is kept. A plain negative number gets unary precedence.
        if (auto v = integerLiteral(r)) {
            std::string text = integerRecord(*v) == r ? std::to_string(*v)
                                                      : std::string(1, static_cast<char>(r.code)) + "(" +
                                                            std::to_string(*v) + ")";
            stack.push_back({text, *v < 0 && integerRecord(*v) == r ? kUnaryPrecedence : kPrimaryPrecedence});
        } else if (auto d = doubleLiteral(r)) {
            auto text = doubleText(*d);
            if (!text) {
                // Non-finite doubles are written as bits() with all 16 hex digits.
                std::uint64_t bits = std::bit_cast<std::uint64_t>(*d);
                char buf[32];
                std::snprintf(buf, sizeof buf, "bits(0x%016llX)", static_cast<unsigned long long>(bits));
                stack.push_back({buf});
            } else {
                stack.push_back({*text, (*text)[0] == '-' ? kUnaryPrecedence : kPrimaryPrecedence});
            }
        } else if (r.code == op::PushText) {
            auto text = textLiteral(r);
            if (!text) return std::nullopt;
            stack.push_back({quoteCp932(*text)});
        } else if (r.code == op::PushVariable) {
            auto v = variableOperand(r);
            // The prefix byte must be 0, ` or #, because variableOperand maps any other byte to
            // Value.
            if (!v || static_cast<std::uint8_t>(v->prefix) != v->prefixByte) return std::nullopt;
            stack.push_back({variableText(*v, symbols)});
        } else if (r.code == op::PushWhole) {
            auto v = variableOperand(r);
            if (!v || static_cast<std::uint8_t>(v->prefix) != v->prefixByte) return std::nullopt;
            stack.push_back({variableText(*v, symbols) + "[]"});
        } else if (r.code == op::BeginSubscript) {
            auto v = variableOperand(r);
            if (!v || static_cast<std::uint8_t>(v->prefix) != v->prefixByte) return std::nullopt;
            Piece marker{variableText(*v, symbols)};
            marker.subscriptMarker = true;
            stack.push_back(std::move(marker));
        } else if (!r.operand.empty()) {
            return std::nullopt;
        } else if (r.code == op::Separator) {
            // Indexes are gathered at the close; the compiler writes one separator between two indexes.
            auto index = pop();
            if (!index || stack.empty() || !stack.back().subscriptMarker) return std::nullopt;
            stack.back().indexes.push_back(index->text);
        } else if (r.code == op::CloseSubscript) {
            // The last index is popped and joined with those gathered at the separators: V a, B 1,
            // ',', B 2, ')' gives a[1, 2]. a[1][2] compiles to the same records and prints the
            // same way.
            auto index = pop();
            if (!index || stack.empty() || !stack.back().subscriptMarker) return std::nullopt;
            Piece marker = std::move(stack.back());
            stack.pop_back();
            marker.indexes.push_back(index->text);
            std::string text = marker.text + "[";
            for (std::size_t i = 0; i < marker.indexes.size(); ++i)
                text += (i ? ", " : "") + marker.indexes[i];
            stack.push_back({text + "]"});
        } else if (r.code == op::Negate) {
            auto x = pop();
            if (!x) return std::nullopt;
            std::string text = "-";
            // An operand of lower precedence is put in parentheses: Negate over a + b prints -(a +
            // b).
            text += wrap(*x, x->precedence < kUnaryPrecedence);
            stack.push_back({text, kUnaryPrecedence});
        } else if (r.code == op::TextToNumber || r.code == op::NumberToText) {
            auto x = pop();
            if (!x) return std::nullopt;
            // The arguments are never put in parentheses, because the call's own parentheses
            // already enclose them.
            stack.push_back({std::string(r.code == op::TextToNumber ? "num(" : "str(") + x->text + ")"});
        } else if (const BinaryOp* b = binaryOpByCode(r.code)) {
            auto right = pop();
            auto left = pop();
            if (!left || !right) return std::nullopt;
            // The left side is put in parentheses only when its precedence is lower, and the right
            // side also when it is equal, to keep left associativity. So a b c - - prints a - (b -
            // c), while a b - c - prints a - b - c.
            stack.push_back({wrap(*left, left->precedence < b->precedence) + " " + b->token + " " +
                                 wrap(*right, right->precedence <= b->precedence),
                             b->precedence});
        } else {
            return std::nullopt;
        }
    }
    // Exactly one finished value must remain, and it must not be an open subscript.
    if (stack.size() != 1 || stack[0].subscriptMarker) return std::nullopt;
    return stack[0].text;
}

// Writes one token per record in the form parsePostfix reads. Integers always carry their width
// letter, and variables are written by number.
std::string postfixText(const std::vector<ExprRecord>& records, const SymbolLookup&) {
    std::string out = "{";
    for (const ExprRecord& r : records) {
        out += " ";
        auto generic = [&r] { return "rec " + std::to_string(r.code) + " " + hexBytes(r.operand); };
        if (auto v = integerLiteral(r)) {
            out += std::string(1, static_cast<char>(r.code)) + " " + std::to_string(*v);
        } else if (auto d = doubleLiteral(r)) {
            auto text = doubleText(*d);
            out += text ? "F " + *text : generic();
        } else if (r.code == op::PushText) {
            auto text = textLiteral(r);
            // A text is written with M only if it encodes back to identical bytes. A literal whose
            // delimiter is not the first free one would encode differently, so it is written as
            // rec instead.
            out += text && textRecord(*text) == r ? "M " + quoteCp932(*text) : generic();
        } else if (r.code == op::PushVariable || r.code == op::BeginSubscript || r.code == op::PushWhole) {
            auto v = variableOperand(r);
            if (v && static_cast<std::uint8_t>(v->prefix) == v->prefixByte) {
                std::string prefix = v->prefix == VariablePrefix::Backtick ? "`"
                                     : v->prefix == VariablePrefix::Hash   ? "#"
                                                                           : "";
                out += std::string(1, static_cast<char>(r.code)) + " " + prefix + std::to_string(v->number);
            } else {
                out += generic();
            }
        } else if (isPlainOperation(r.code) && r.operand.empty()) {
            out += static_cast<char>(r.code);
        } else {
            out += generic();
        }
    }
    return out + " }";
}

}  // namespace qalen::qvasm
