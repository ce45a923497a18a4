// Test helpers for the script machine: expression records written from a short postfix notation, and an error
// reporter that records what it is given.
//
// Notation, tokens separated by spaces:
//   B7 W-300 I70000 L-5 F2.5     literals (8-, 16-, 32-, 64-bit integers, double)
//   M"text"  M'it''s'            text literal: the character after M is the delimiter; the bytes up to the
//   next
//                                delimiter are the operand as stored (escapes such as \n stay as written)
//   H1000 V1000 v1000            variable operations; a leading ` or # adds that reference prefix (`H1000)
//   + - * / % = ! < > S Z & | A O ^ R i s ) ,   operations without operands
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.hpp"
#include "base/error_report.hpp"
#include "script/expression.hpp"

namespace qalen::test {

struct RecordedError {
    int code;
    std::vector<ErrorArg> args;
    bool stop;
};

class RecordingErrors : public ErrorReporter {
  public:
    using ErrorReporter::report;
    void report(int code, const std::vector<ErrorArg>& args, bool stop) override {
        errors.push_back({code, args, stop});
    }
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const auto& e : errors) out.push_back(e.code);
        return out;
    }
    void clear() { errors.clear(); }
    std::vector<RecordedError> errors;
};

// Appends one operation record: code, u16 operand length, operand.
inline void writeRecord(ByteWriter& w, char code, ByteSpan operand) {
    w.u8(static_cast<std::uint8_t>(code)).u16(static_cast<std::uint16_t>(operand.size())).bytes(operand);
}

// The records of an expression written in the notation above.
Bytes expressionBytes(std::string_view notation);
inline CompiledExpression compile(std::string_view notation) {
    Bytes bytes = expressionBytes(notation);
    return CompiledExpression::decode(bytes);
}

}  // namespace qalen::test
