// Numbers of the errors raised by the expression evaluator and the variables. All of them carry the stop
// flag.
#pragma once

namespace qalen::evaluation_error {

inline constexpr int kOutOfMemory = 100010;
inline constexpr int kTooManyElements = 101100;  // argument: the limit 4000000
inline constexpr int kNoElements = 101110;
inline constexpr int kWrongKind = 101140;  // number into a text variable, text into a number, text operator
inline constexpr int kReadOnlySystemVariable = 101150;
inline constexpr int kFileUnreadable = 104010;  // argument: the file name
inline constexpr int kSubscriptRange = 107010;
inline constexpr int kSubscriptCount = 107020;
inline constexpr int kVariableNotCreated = 108010;
inline constexpr int kInvalidNumberText = 108210;
inline constexpr int kIndirectWrongKind = 108230;
inline constexpr int kTextWithNumber = 160010;  // text mixed with a number in + = !, or a text subscript
// An operation code the evaluator does not know; also a compiled expression whose records are malformed
// (truncated, operand too short, unterminated literal, stack or text-buffer overflow). Argument: the code.
inline constexpr int kUnknownOperation = 900030;
inline constexpr int kDefinitionNumber = 900070;  // a variable definition names a slot that does not exist

}  // namespace qalen::evaluation_error
