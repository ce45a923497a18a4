// Compiled expressions: the postfix operation records of the script files, decoded once into a compact form.
//
// A record is an operation code (an ASCII character), a u16 operand length L and L operand bytes; the records
// follow each other and each advances by L + 3 bytes whatever the operation reads. Decoding turns them into a
// vector of instructions with their operands already read (literal texts unescaped), so the evaluator never
// touches bytes. A record the evaluator cannot run (an unknown code, a truncated record, an operand too short
// for its operation, a text literal without its closing delimiter or longer than a text value can be) becomes
// an instruction that reports the failure when the evaluation reaches it, so every operation before it runs
// and reports exactly as it would have.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.hpp"

namespace qalen {

enum class ExprOp : std::uint8_t {
    PushInteger,     // B W I L: operand `integer`
    PushDouble,      // F: operand `real`
    PushText,        // M: literal at `textOffset`, `textLength` bytes of the expression's literal pool
    PushVariable,    // H: `variable`, `prefix`
    PushWhole,       // v: `variable`, `prefix`
    BeginSubscript,  // V: `variable`, `prefix`
    EndSubscript,    // )
    Separator,       // ,
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    LogicalAnd,
    LogicalOr,
    BitAnd,
    BitOr,
    BitXor,
    Negate,
    TextToNumber,  // i
    NumberToText,  // s
    Unknown,       // an operation code without a meaning: `code`
    Malformed,     // the record at this point cannot be run: `code` is its operation code (0 when cut off)
};

struct ExprInstruction {
    ExprOp op = ExprOp::Malformed;
    std::uint8_t prefix = 0;  // variable operations: 0 value, 1 "`", 2 "#"
    std::uint8_t code = 0;    // the record's operation code
    std::uint16_t variable = 0;
    std::uint32_t textOffset = 0;
    std::uint32_t textLength = 0;
    std::int64_t integer = 0;
    double real = 0.0;
};

class CompiledExpression {
  public:
    CompiledExpression() = default;
    // Decodes the records of one expression. Never fails: what cannot be run becomes an Unknown or Malformed
    // instruction, after which nothing more is decoded.
    static CompiledExpression decode(ByteSpan bytes);

    const std::vector<ExprInstruction>& code() const { return code_; }
    std::string_view literal(const ExprInstruction& i) const {
        return std::string_view(literals_).substr(i.textOffset, i.textLength);
    }
    bool empty() const { return code_.empty(); }

  private:
    std::vector<ExprInstruction> code_;
    std::string literals_;
};

}  // namespace qalen
