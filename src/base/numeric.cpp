#include "base/numeric.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace qalen::numeric {

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

std::int64_t fromBits(std::uint64_t v) {
    return static_cast<std::int64_t>(v);
}  // modular since C++20

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

ParsedNumber parseHex(std::string_view digits) {
    ParsedNumber result;
    if (digits.empty() || digits.size() > 16) {
        result.status = ParsedNumber::Status::BadHex;
        return result;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        int d = hexDigitValue(c);
        if (d < 0) {
            result.status = ParsedNumber::Status::BadHex;
            return result;
        }
        value = value << 4 | static_cast<std::uint64_t>(d);
    }
    result.integer = fromBits(value);
    return result;
}

// Like strtoll on a text of digits and '-': an optional '-', then the leading digits; clamps on overflow.
std::int64_t readDecimalPrefix(std::string_view text) {
    std::size_t pos = 0;
    bool negative = pos < text.size() && text[pos] == '-';
    if (negative) ++pos;
    // Accumulate the magnitude, which may be 2^63 for INT64_MIN.
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(kMax) + 1;
    std::uint64_t magnitude = 0;
    bool overflow = false;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
        auto digit = static_cast<std::uint64_t>(text[pos] - '0');
        if (magnitude > (limit - digit) / 10) {
            overflow = true;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (overflow || (!negative && magnitude == limit)) return negative ? kMin : kMax;
    return negative ? fromBits(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

// Like strtod on a text of digits, '.' and '-' (no exponent can occur): the longest leading number.
double readDoublePrefix(std::string_view text) {
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (ec == std::errc::invalid_argument) return 0.0;  // nothing numeric at the start: strtod gives 0
    if (ec == std::errc::result_out_of_range) {
        // Without an exponent only a huge integer part overflows; anything else is a tiny fraction.
        std::string_view parsed(text.data(), static_cast<std::size_t>(end - text.data()));
        bool negative = !parsed.empty() && parsed.front() == '-';
        std::string_view integerPart = parsed.substr(0, parsed.find('.'));
        bool huge = integerPart.find_first_of("123456789") != std::string_view::npos;
        double magnitude = huge ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }
    return value;
}

}  // namespace

NumberText formatInteger(std::int64_t value) {
    NumberText text;
    auto [end, ec] = std::to_chars(text.chars_.data(), text.chars_.data() + text.chars_.size(), value);
    text.length_ = ec == std::errc() ? static_cast<std::size_t>(end - text.chars_.data()) : 0;
    return text;
}

NumberText formatDouble(double value) {
    NumberText text;
    auto [end, ec] = std::to_chars(text.chars_.data(), text.chars_.data() + text.chars_.size(), value,
                                   std::chars_format::fixed, 6);
    text.length_ = ec == std::errc() ? static_cast<std::size_t>(end - text.chars_.data()) : 0;
    return text;
}

ParsedNumber parseNumberText(std::string_view text) {
    if (text.starts_with("0x")) return parseHex(text.substr(2));
    ParsedNumber result;
    for (char c : text) {
        if (!isDigit(c) && c != '.' && c != '-') {
            result.status = ParsedNumber::Status::BadCharacter;
            return result;
        }
    }
    if (text.find('.') != std::string_view::npos) {
        result.isDouble = true;
        result.real = readDoublePrefix(text);
    } else {
        result.integer = readDecimalPrefix(text);
    }
    return result;
}

}  // namespace qalen::numeric
