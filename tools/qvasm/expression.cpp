/*
 * Builds, packs, unpacks and reads back the records of a compiled expression. Each builder returns
 * one ExprRecord: an integer in the narrowest width or a chosen width, a double, a text literal
 * wrapped in a delimiter with backslashes doubled, or a variable reference made of a prefix byte
 * and a 16-bit number. encodeRecords writes the records one after another, and decodeRecords
 * splits them apart again, keeping a cut-short tail aside. The literal readers accept an operand
 * only in the exact layout its code calls for, so a caller can tell an unusual record apart from
 * one the builders would produce.
 */
#include "qvasm/expression.hpp"

#include <cstring>

#include "base/cp932.hpp"

namespace qalen::qvasm {
namespace {

// Codes that carry no operand; isPlainOperation looks up the code byte in this string.
constexpr std::string_view kPlainCodes = "!%&)*+,-/<=>AORSZ^is|";

// Delimiters tried for a text literal, in order; the first one the text does not contain is used.
constexpr std::string_view kDelimiters = "\"'|`~^\x01\x02\x03\x04\x05\x06\x07";

// Writes the value in exactly sizeof(T) bytes, because only the branch matching T's size is
// compiled in each instantiation.
template <class T>
ExprRecord fixedWidth(std::uint8_t code, T value) {
    ByteWriter w;
    if constexpr (sizeof(T) == 1) w.i8(static_cast<std::int8_t>(value));
    if constexpr (sizeof(T) == 2) w.i16(static_cast<std::int16_t>(value));
    if constexpr (sizeof(T) == 4) w.i32(static_cast<std::int32_t>(value));
    if constexpr (sizeof(T) == 8) w.i64(static_cast<std::int64_t>(value));
    return {code, w.take()};
}

}  // namespace

bool isPlainOperation(std::uint8_t code) {
    return kPlainCodes.find(static_cast<char>(code)) != std::string_view::npos;
}

bool isKnownOperation(std::uint8_t code) {
    return isPlainOperation(code) ||
           std::string_view("BFHILMVWv").find(static_cast<char>(code)) != std::string_view::npos;
}

ExprRecord plainRecord(std::uint8_t code) {
    return {code, {}};
}

// The value is narrowed to the chosen width here; for example, 300 with PushI8 is stored as the
// int8 value 44 (300 - 256). Any code other than the three listed, including one that is not an
// integer code, gives a PushI64 record.
ExprRecord integerRecordOfWidth(std::uint8_t code, std::int64_t value) {
    switch (code) {
        case op::PushI8:
            return fixedWidth(code, static_cast<std::int8_t>(value));
        case op::PushI16:
            return fixedWidth(code, static_cast<std::int16_t>(value));
        case op::PushI32:
            return fixedWidth(code, static_cast<std::int32_t>(value));
        default:
            return fixedWidth(op::PushI64, value);
    }
}

// Tries the widths from narrowest to widest: 100 gives PushI8 with a 1-byte operand, -129 gives
// PushI16, 40000 gives PushI32, and 2^40 gives PushI64.
ExprRecord integerRecord(std::int64_t value) {
    if (value >= INT8_MIN && value <= INT8_MAX) return integerRecordOfWidth(op::PushI8, value);
    if (value >= INT16_MIN && value <= INT16_MAX) return integerRecordOfWidth(op::PushI16, value);
    if (value >= INT32_MIN && value <= INT32_MAX) return integerRecordOfWidth(op::PushI32, value);
    return integerRecordOfWidth(op::PushI64, value);
}

ExprRecord doubleRecord(double value) {
    ByteWriter w;
    w.f64(value);
    return {op::PushDouble, w.take()};
}

std::optional<ExprRecord> textRecord(std::string_view text) {
    // Walk the text as the engine will: a lead byte takes the byte after it, so only single-byte characters
    // can end the literal or start an escape.
    std::string singles;
    // Trail bytes are skipped rather than collected, so a trail byte that equals a delimiter does
    // not stop that delimiter from being used.
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<std::uint8_t>(text[i]);
        if (cp932::isLeadByte(b)) {
            if (i + 1 >= text.size())
                return std::nullopt;  // the lead byte would swallow the closing delimiter
            i += 2;
            continue;
        }
        singles.push_back(static_cast<char>(b));
        ++i;
    }
    char delimiter = 0;
    // For example, text that holds a double quote but no apostrophe gets apostrophes as its
    // delimiters.
    for (char d : kDelimiters) {
        if (singles.find(d) == std::string::npos) {
            delimiter = d;
            break;
        }
    }
    // None of the candidate delimiters is a zero byte, so zero here means every candidate appears
    // in the text.
    if (!delimiter) return std::nullopt;
    ByteWriter w;
    w.u8(static_cast<std::uint8_t>(delimiter));
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<std::uint8_t>(text[i]);
        if (cp932::isLeadByte(b)) {
            // text[i + 1] exists because the first pass already returned when a lead byte was the
            // last byte.
            w.u8(b).u8(static_cast<std::uint8_t>(text[i + 1]));
            i += 2;
            continue;
        }
        // A backslash is doubled so that textLiteral's escape rule turns it back into a single
        // backslash. The delimiter needs no escape because it does not occur in the text.
        if (b == '\\') w.u8('\\');
        w.u8(b);
        ++i;
    }
    w.u8(static_cast<std::uint8_t>(delimiter));
    // encodeRecords stores the operand length in 16 bits, so a longer operand cannot be written.
    if (w.size() > 0xFFFF) return std::nullopt;
    return ExprRecord{op::PushText, w.take()};
}

ExprRecord variableRecord(std::uint8_t code, VariablePrefix prefix, std::uint16_t number) {
    ByteWriter w;
    w.u8(static_cast<std::uint8_t>(prefix)).u16(number);
    return {code, w.take()};
}

// Records are joined in order with no count and no terminator, so decodeRecords reads until the
// bytes run out.
Bytes encodeRecords(const std::vector<ExprRecord>& records) {
    ByteWriter w;
    for (const ExprRecord& r : records)
        w.u8(r.code).u16(static_cast<std::uint16_t>(r.operand.size())).bytes(r.operand);
    return w.take();
}

// Reading stops at the first record whose header or operand runs past the end. Every byte from
// that record's start onward goes to trailing; for example, a lone code byte with no length ends
// up in trailing.
DecodedExpression decodeRecords(ByteSpan bytes) {
    DecodedExpression out;
    ByteReader r(bytes);
    while (!r.atEnd()) {
        std::size_t start = r.position();
        std::uint8_t code = 0;
        std::uint16_t length = 0;
        std::optional<ByteSpan> operand;
        if (!r.u8(code) || !r.u16(length) || !(operand = r.bytes(length))) {
            out.trailing.assign(bytes.begin() + start, bytes.end());
            break;
        }
        out.records.push_back({code, Bytes(operand->begin(), operand->end())});
    }
    return out;
}

// Only the exact operand size for the code is accepted. The 1-byte and 2-byte values are read
// unsigned and then cast, which sign-extends them: the byte 0xFF gives -1.
std::optional<std::int64_t> integerLiteral(const ExprRecord& record) {
    ByteReader r(record.operand);
    switch (record.code) {
        case op::PushI8:
            if (record.operand.size() == 1) return static_cast<std::int8_t>(*r.u8());
            break;
        case op::PushI16:
            if (record.operand.size() == 2) return static_cast<std::int16_t>(*r.u16());
            break;
        case op::PushI32:
            if (record.operand.size() == 4) return *r.i32();
            break;
        case op::PushI64:
            if (record.operand.size() == 8) return *r.i64();
            break;
        default:
            break;
    }
    return std::nullopt;
}

std::optional<double> doubleLiteral(const ExprRecord& record) {
    if (record.code != op::PushDouble || record.operand.size() != 8) return std::nullopt;
    double value = 0;
    ByteReader(record.operand).f64(value);
    return value;
}

// Reverses textRecord. Operand byte 0 is the delimiter, and reading stops at the first single-byte
// delimiter. A backslash followed by n gives a newline, followed by t gives a tab, and followed by
// any other byte gives that byte. The lead-byte check comes before the delimiter check, so a trail
// byte can never end the text.
std::optional<std::string> textLiteral(const ExprRecord& record) {
    if (record.code != op::PushText || record.operand.size() < 2) return std::nullopt;
    const Bytes& o = record.operand;
    std::uint8_t delimiter = o[0];
    std::string text;
    std::size_t i = 1;
    while (i < o.size()) {
        std::uint8_t b = o[i];
        if (cp932::isLeadByte(b) && i + 1 < o.size()) {
            text.push_back(static_cast<char>(b));
            text.push_back(static_cast<char>(o[i + 1]));
            i += 2;
            continue;
        }
        if (b == delimiter) break;
        if (b == '\\' && i + 1 < o.size()) {
            std::uint8_t next = o[i + 1];
            text.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : static_cast<char>(next));
            i += 2;
            continue;
        }
        text.push_back(static_cast<char>(b));
        ++i;
    }
    // A break at the delimiter leaves i on that byte, so the closing delimiter must be the last
    // byte. For example, the 4-byte operand "ab" with its two quotes breaks at i = 3 = size - 1.
    // If the loop runs out without a break, i equals size and the operand is rejected.
    if (i != o.size() - 1) return std::nullopt;  // unterminated, or bytes after the closing delimiter
    return text;
}

// prefixByte keeps the raw byte because any byte other than '`' or '#' is mapped to Value,
// including bytes other than 0. The number is read low byte first.
std::optional<VariableOperand> variableOperand(const ExprRecord& record) {
    if (record.code != op::PushVariable && record.code != op::BeginSubscript && record.code != op::PushWhole)
        return std::nullopt;
    if (record.operand.size() != 3) return std::nullopt;
    std::uint8_t p = record.operand[0];
    VariablePrefix prefix = p == '`'   ? VariablePrefix::Backtick
                            : p == '#' ? VariablePrefix::Hash
                                       : VariablePrefix::Value;
    return VariableOperand{prefix, p,
                           static_cast<std::uint16_t>(record.operand[1] | (record.operand[2] << 8))};
}

}  // namespace qalen::qvasm
