// Compiled expressions: packed operation records {u8 code, u16 operand length, operand}, in postfix order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.hpp"

namespace qalen::qvasm {

// Operation codes (ASCII characters).
namespace op {
inline constexpr std::uint8_t NotEqual = '!', Remainder = '%', LogicalAnd = '&', CloseSubscript = ')',
                              Multiply = '*', Add = '+', Separator = ',', Subtract = '-', Divide = '/',
                              Less = '<', Equal = '=', Greater = '>', BitAnd = 'A', PushI8 = 'B',
                              PushDouble = 'F', PushVariable = 'H', PushI32 = 'I', PushI64 = 'L',
                              PushText = 'M', BitOr = 'O', Negate = 'R', LessEqual = 'S',
                              BeginSubscript = 'V', PushI16 = 'W', GreaterEqual = 'Z', BitXor = '^',
                              TextToNumber = 'i', NumberToText = 's', PushWhole = 'v', LogicalOr = '|';
}

// The operation codes the engine knows; anything else is an unknown operation.
bool isKnownOperation(std::uint8_t code);
// Codes without an operand.
bool isPlainOperation(std::uint8_t code);

// Prefix byte of a variable operand. Plain values are written with 0.
enum class VariablePrefix : std::uint8_t { Value = 0, Backtick = '`', Hash = '#' };

struct ExprRecord {
    std::uint8_t code = 0;
    Bytes operand;
    friend bool operator==(const ExprRecord&, const ExprRecord&) = default;
};

// Record builders.
ExprRecord plainRecord(std::uint8_t code);
// The narrowest literal that holds the value (B, W, I or L).
ExprRecord integerRecord(std::int64_t value);
ExprRecord integerRecordOfWidth(std::uint8_t code, std::int64_t value);  // code B, W, I or L; value truncated
ExprRecord doubleRecord(double value);
// A text literal (CP932 bytes). Fails when the text ends in an unfinished double-byte character or holds
// every possible delimiter byte.
std::optional<ExprRecord> textRecord(std::string_view cp932Text);
ExprRecord variableRecord(std::uint8_t code, VariablePrefix prefix, std::uint16_t number);

Bytes encodeRecords(const std::vector<ExprRecord>& records);

struct DecodedExpression {
    std::vector<ExprRecord> records;
    Bytes trailing;  // bytes after the last whole record (a record cut short)
};
DecodedExpression decodeRecords(ByteSpan bytes);

// Decoding of record operands; nullopt when the operand does not have the layout the engine reads.
std::optional<std::int64_t> integerLiteral(const ExprRecord& record);
std::optional<double> doubleLiteral(const ExprRecord& record);
// The text a literal yields, with the engine's escape rules applied.
std::optional<std::string> textLiteral(const ExprRecord& record);
struct VariableOperand {
    VariablePrefix prefix;
    std::uint8_t prefixByte;
    std::uint16_t number;
};
std::optional<VariableOperand> variableOperand(const ExprRecord& record);

}  // namespace qalen::qvasm
