// TEMPORARY LOCAL SHIM: stands in for the shared numeric module (script/numeric.hpp) until it reaches main.
// Same names and contracts; delete this file and include script/numeric.hpp instead once it is there.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace qalen::numeric {

// Adding as unsigned wraps modulo 2^64 with no signed overflow, and converting back gives the
// two's-complement value: INT64_MAX + 1 gives INT64_MIN.
inline std::int64_t wrappingAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
inline std::int64_t wrappingSub(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
inline std::int64_t wrappingMul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
// Negating INT64_MIN gives INT64_MIN again.
inline std::int64_t wrappingNeg(std::int64_t a) {
    return wrappingSub(0, a);
}
inline std::optional<std::int64_t> divideInteger(std::int64_t a, std::int64_t b) {
    if (b == 0) return std::nullopt;
    // A divisor of -1 goes through the wrapping negation, so INT64_MIN / -1 gives INT64_MIN and
    // the overflowing division never runs.
    if (b == -1) return wrappingNeg(a);
    return a / b;
}
inline std::optional<std::int64_t> remainderInteger(std::int64_t a, std::int64_t b) {
    if (b == 0) return std::nullopt;
    // Any value modulo -1 is 0, which also keeps INT64_MIN % -1 from running.
    if (b == -1) return 0;
    return a % b;
}
inline std::optional<double> divideDouble(double a, double b) {
    if (b == 0.0) return std::nullopt;
    return a / b;
}
inline std::int64_t truncateToInt64(double value) {
    // NaN and any value at or beyond either end of the int64 range give INT64_MIN, so 1e30 and
    // -1e30 both give INT64_MIN. Values inside the range truncate toward zero, so -2.7 gives -2.
    if (!(value > -9223372036854775808.0 - 1024.0 && value < 9223372036854775808.0))
        return std::numeric_limits<std::int64_t>::min();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// The fixed form of the largest double has 309 integer digits; adding a sign, a point and six
// decimals makes 317 characters, which fits.
inline constexpr std::size_t kMaxNumberTextLength = 320;
class NumberText {
  public:
    std::string_view view() const { return {chars_.data(), length_}; }
    std::array<char, kMaxNumberTextLength> chars_{};
    std::size_t length_ = 0;
};
inline NumberText formatInteger(std::int64_t value) {
    NumberText t;
    auto r = std::to_chars(t.chars_.data(), t.chars_.data() + t.chars_.size(), value);
    t.length_ = static_cast<std::size_t>(r.ptr - t.chars_.data());
    return t;
}
inline NumberText formatDouble(double value) {
    NumberText t;
    if (std::isnan(value) || std::isinf(value)) {
        std::string_view s =
            std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
        for (char c : s) t.chars_[t.length_++] = c;
        return t;
    }
    // Fixed notation with six decimals: 1.5 is written as "1.500000".
    auto r =
        std::to_chars(t.chars_.data(), t.chars_.data() + t.chars_.size(), value, std::chars_format::fixed, 6);
    t.length_ = static_cast<std::size_t>(r.ptr - t.chars_.data());
    return t;
}

struct ParsedNumber {
    enum class Status { Ok, BadHex, BadCharacter };
    Status status = Status::Ok;
    bool isDouble = false;
    std::int64_t integer = 0;
    double real = 0.0;
    bool ok() const { return status == Status::Ok; }
    // A double read as an integer goes through truncateToInt64, so "3.9" gives 3.
    std::int64_t asInteger() const { return isDouble ? truncateToInt64(real) : integer; }
    double asDouble() const { return isDouble ? real : static_cast<double>(integer); }
};
inline ParsedNumber parseNumberText(std::string_view text) {
    ParsedNumber r;
    // Only the lowercase "0x" prefix counts as hex. It allows 1 to 16 digits in either case and no
    // sign. "0xFF" gives 255, and sixteen f digits give -1.
    if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') {
        std::string_view d = text.substr(2);
        if (d.empty() || d.size() > 16) {
            r.status = ParsedNumber::Status::BadHex;
            return r;
        }
        std::uint64_t v = 0;
        for (char c : d) {
            int x = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
            if (x < 0) {
                r.status = ParsedNumber::Status::BadHex;
                return r;
            }
            v = v << 4 | static_cast<std::uint64_t>(x);
        }
        r.integer = static_cast<std::int64_t>(v);
        return r;
    }
    bool dot = false;
    // Outside hex, the only characters allowed are digits, '-' and '.'. Any other character gives
    // BadCharacter.
    for (char c : text) {
        if (c == '.')
            dot = true;
        else if (c != '-' && (c < '0' || c > '9')) {
            r.status = ParsedNumber::Status::BadCharacter;
            return r;
        }
    }
    if (dot) {
        r.isDouble = true;
        auto res = std::from_chars(text.data(), text.data() + text.size(), r.real, std::chars_format::fixed);
        // A text containing a dot that still fails to parse, such as "-.", gives 0.0 and keeps
        // status Ok.
        if (res.ec != std::errc()) r.real = 0.0;
        return r;
    }
    // from_chars stops at the first character that doesn't fit, so "12-3" gives 12. An empty text
    // or a lone "-" fails and gives 0. An out-of-range value is clamped to the int64 end that its
    // leading sign points to.
    auto res = std::from_chars(text.data(), text.data() + text.size(), r.integer);
    if (res.ec == std::errc::result_out_of_range)
        r.integer = text[0] == '-' ? std::numeric_limits<std::int64_t>::min()
                                   : std::numeric_limits<std::int64_t>::max();
    else if (res.ec != std::errc())
        r.integer = 0;
    return r;
}

}  // namespace qalen::numeric
