// The engine's printf-style formatter for texts that come from game data (error texts of qve.qbn, messages).
//
// The text is never handed to the C library as a format: this formatter reads its `%` conversions itself and
// fills them from a list of typed arguments, so a text cannot read or write memory it was not given.
// Conversions follow the C rules (flags "-+ #0", width and precision as numbers or '*', length modifiers hh h
// l ll L I I32 I64 j z t w q, conversions d i u o x X c C s S Z e E f F g G a A p n %), locale-independent,
// with these engine rules:
//  - integers are 64-bit: %d prints a 64-bit argument whole; hh and h narrow to 8 and 16 bits as in C;
//  - an argument of the other kind is converted: a number for %s is written in decimal, a double for an
//  integer
//    conversion is truncated toward zero (NaN and out-of-range give INT64_MIN), an integer for a floating
//    conversion is converted, a text for a number conversion counts as 0;
//  - a missing argument is "" for %s and 0 for numbers; %n writes nothing and takes no argument;
//  - an unknown or unfinished conversion is copied as it stands;
//  - the result is at most `maxBytes` long, cut before a double-byte character that would not fit whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace qalen {

// An argument of a formatted text: an integer, a double or a CP932 text.
using FormatArg = std::variant<std::int64_t, double, std::string>;

std::string formatText(std::string_view format, std::span<const FormatArg> args, std::size_t maxBytes);

}  // namespace qalen
