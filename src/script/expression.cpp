/*
 * Turns one expression's byte records into ExprInstructions. Each record is read as a code byte, a
 * u16 length and that many operand bytes, and the operand is parsed from its own reader. Integer
 * literals of one, two, four or eight bytes are widened to int64. Text literals are unescaped into
 * one shared pool that the instruction addresses by offset and length. Codes with no operand
 * become operators, and decoding stops at the first Unknown or Malformed instruction.
 */
#include "script/expression.hpp"

#include "base/cp932.hpp"
#include "script/variable_record.hpp"

namespace qalen {

namespace {

// Maps operand-less record codes to operations. '&' and '|' are the logical operations and 'A',
// 'O' and '^' the bitwise ones. A subscript opens with a 'V' record, so only ')' appears here.
// Every byte not listed, including '(', becomes Unknown.
ExprOp operatorFor(std::uint8_t code) {
    switch (code) {
        case '!':
            return ExprOp::NotEqual;
        case '%':
            return ExprOp::Remainder;
        case '&':
            return ExprOp::LogicalAnd;
        case ')':
            return ExprOp::EndSubscript;
        case '*':
            return ExprOp::Multiply;
        case '+':
            return ExprOp::Add;
        case ',':
            return ExprOp::Separator;
        case '-':
            return ExprOp::Subtract;
        case '/':
            return ExprOp::Divide;
        case '<':
            return ExprOp::Less;
        case '=':
            return ExprOp::Equal;
        case '>':
            return ExprOp::Greater;
        case 'A':
            return ExprOp::BitAnd;
        case 'O':
            return ExprOp::BitOr;
        case 'R':
            return ExprOp::Negate;
        case 'S':
            return ExprOp::LessEqual;
        case 'Z':
            return ExprOp::GreaterEqual;
        case '^':
            return ExprOp::BitXor;
        case 'i':
            return ExprOp::TextToNumber;
        case 's':
            return ExprOp::NumberToText;
        case '|':
            return ExprOp::LogicalOr;
        default:
            return ExprOp::Unknown;
    }
}

// A backquote gives 1 and '#' gives 2; any other prefix byte, whatever it is, reads as a plain
// value reference.
std::uint8_t referencePrefix(std::uint8_t byte) {
    if (byte == '`') return 1;
    if (byte == '#') return 2;
    return 0;
}

// Unescapes a text literal: a delimiter byte, the characters, the delimiter again. Backslash escapes: "\\" a
// backslash, "\n" a line feed, "\t" a tab; before anything else the backslash is dropped. Double-byte
// characters are copied as pairs, so a trail byte equal to the delimiter or a backslash is part of its
// character. False when the closing delimiter is missing.
bool unescapeLiteral(ByteSpan operand, std::string& out) {
    if (operand.empty()) return false;
    std::uint8_t delimiter = operand[0];
    std::size_t i = 1;
    while (i < operand.size()) {
        std::uint8_t c = operand[i];
        // A lead byte is tested before the delimiter and the backslash, so its trail byte is
        // copied with it and can never close the literal.
        if (cp932::isLeadByte(c)) {
            // A lead byte as the last operand byte has no trail byte, so the literal is malformed.
            if (i + 1 >= operand.size()) return false;
            out.push_back(static_cast<char>(c));
            out.push_back(static_cast<char>(operand[i + 1]));
            i += 2;
        } else if (c == delimiter) {
            return true;
        } else if (c == '\\') {
            // A backslash as the last byte escapes nothing, and the literal is malformed.
            if (i + 1 >= operand.size()) return false;
            std::uint8_t next = operand[i + 1];
            if (next == 'n') {
                out.push_back('\n');
            } else if (next == 't') {
                out.push_back('\t');
            } else if (cp932::isLeadByte(next)) {
                if (i + 2 >= operand.size()) return false;
                out.push_back(static_cast<char>(next));
                out.push_back(static_cast<char>(operand[i + 2]));
                ++i;
            } else {
                out.push_back(static_cast<char>(next));  // also the backslash itself
            }
            i += 2;
        } else {
            out.push_back(static_cast<char>(c));
            ++i;
        }
    }
    // Running out of bytes without meeting the delimiter again means the literal is unclosed.
    return false;
}

}  // namespace

CompiledExpression CompiledExpression::decode(ByteSpan bytes) {
    CompiledExpression result;
    ByteReader reader(bytes);
    while (!reader.atEnd()) {
        ExprInstruction ins;
        std::uint8_t code = 0;
        std::uint16_t length = 0;
        std::optional<ByteSpan> operand;
        // The reads short-circuit, so the operand is taken only after the code and the length were
        // read; code stays 0 when even its byte is missing.
        bool framed = reader.u8(code) && reader.u16(length) && (operand = reader.bytes(length)).has_value();
        ins.code = code;
        if (!framed) {
            // The instruction keeps its default Malformed op.
            result.code_.push_back(ins);  // Malformed: the record runs past the end of the expression
            break;
        }
        // Operand fields come from the operand alone, so the next record starts right after the
        // declared length however much the operation reads; surplus operand bytes are ignored.
        ByteReader in(*operand);
        bool ok = true;
        switch (code) {
            case 'B': {
                std::int8_t v = 0;
                ok = in.i8(v);
                // The signed one-byte value is sign-extended, so an operand byte of 0xFF pushes
                // -1.
                ins.op = ExprOp::PushInteger, ins.integer = v;
                break;
            }
            case 'W': {
                std::int16_t v = 0;
                ok = in.i16(v);
                ins.op = ExprOp::PushInteger, ins.integer = v;
                break;
            }
            case 'I': {
                std::int32_t v = 0;
                ok = in.i32(v);
                ins.op = ExprOp::PushInteger, ins.integer = v;
                break;
            }
            case 'L':
                ok = in.i64(ins.integer), ins.op = ExprOp::PushInteger;
                break;
            case 'F':
                ok = in.f64(ins.real), ins.op = ExprOp::PushDouble;
                break;
            case 'H':
            case 'V':
            case 'v': {
                std::uint8_t prefix = 0;
                // A variable reference operand is a prefix byte followed by a u16 variable number.
                ok = in.u8(prefix) && in.u16(ins.variable);
                ins.prefix = referencePrefix(prefix);
                ins.op = code == 'H'   ? ExprOp::PushVariable
                         : code == 'V' ? ExprOp::BeginSubscript
                                       : ExprOp::PushWhole;
                break;
            }
            case 'M': {
                std::string text;
                // The whole operand, with its opening delimiter, is unescaped.
                ok = unescapeLiteral(*operand, text);
                text.resize(untilNul(text).size());  // a C string ends at its first NUL
                // The length limit applies to the text after the NUL cut; a longer text makes the
                // instruction Malformed.
                ok = ok && text.size() <= kMaxTextLength;
                ins.op = ExprOp::PushText;
                ins.textOffset = static_cast<std::uint32_t>(result.literals_.size());
                ins.textLength = static_cast<std::uint32_t>(text.size());
                // The text goes into the pool even when ok is false; the instruction is still
                // recorded, as Malformed.
                result.literals_ += text;
                break;
            }
            default:
                // For codes without an operand the operand bytes, if any, are not read.
                ins.op = operatorFor(code);
                break;
        }
        if (!ok) ins.op = ExprOp::Malformed;
        result.code_.push_back(ins);
        // Nothing after an Unknown or Malformed instruction is decoded, so it is always the last
        // instruction.
        if (ins.op == ExprOp::Malformed || ins.op == ExprOp::Unknown) break;
    }
    return result;
}

}  // namespace qalen
