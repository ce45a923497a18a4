// Integer arithmetic written in a text, as the math command evaluates it ("2+3*(4-1)" is 11).
//
// Grammar, over signed 64-bit integers that wrap on overflow:
//   expression = ["+" | "-"] term { ("+" | "-") term }      a leading "-" negates the first term
//   term       = factor { ("*" | "/" | "%") factor }        "/" and "%" by 0 keep the left value
//   factor     = number | "(" expression [")"]              anything else is 0 and is not consumed
// Spaces and tabs are skipped; a line feed, a NUL or the end of the text ends the input; a run of decimal
// digits is a number; any other byte is a token of its own, so "12abc" is 12 and evaluation simply stops
// there. Division truncates toward zero; INT64_MIN / -1 is INT64_MIN and INT64_MIN % -1 is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qalen::commands {

// Only this many leading bytes of the text are read (the evaluation works in a 1024-byte buffer); the cut
// also bounds the nesting of parentheses.
inline constexpr std::size_t kTextArithmeticLimit = 1023;

std::int64_t evaluateTextArithmetic(std::string_view text);

}  // namespace qalen::commands
