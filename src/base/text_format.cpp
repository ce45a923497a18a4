/*
 * Implements formatText. A loop walks the format one CP932 character at a time, copying plain text
 * and handing each '%' to parseDirective. parseDirective reads flags, width, precision and length,
 * and takes any '*' values from the shared ArgCursor before the conversion takes its own argument.
 * Each conversion's formatter turns its argument into a sign or prefix and a body, and passes them
 * to emitPadded, which writes into a BoundedOutput. The loop stops once the output is full, and a
 * final fitLength cut brings the text back to maxBytes.
 */
#include "base/text_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "base/cp932.hpp"
#include "base/numeric.hpp"

namespace qalen {
namespace {

// Widths and precisions beyond this are limited to it; the output limit cuts long before.
constexpr std::size_t kMaxField = 1 << 20;
// A double's exact decimal expansion ends within 1074 places, so digits asked beyond this are zeros.
constexpr int kMaxDoubleDigits = 1100;

// Collects output up to one byte past the limit (that byte tells whether a final lead byte has its partner).
class BoundedOutput {
  public:
    explicit BoundedOutput(std::size_t maxBytes) : cap_(maxBytes + 1) {}
    // Every write is cut to the room left, so text_ never grows past cap_ and writes made after it
    // is full add nothing.
    void put(std::string_view s) { text_.append(s.substr(0, room())); }
    void put(char c) {
        if (room()) text_.push_back(c);
    }
    void fill(char c, std::size_t count) { text_.append(std::min(count, room()), c); }
    // formatText's loop checks this to stop reading the format once nothing more can be shown.
    bool full() const { return text_.size() >= cap_; }
    std::string& text() { return text_; }

  private:
    // Cannot wrap around: every write is limited by room(), so text_.size() never exceeds cap_.
    std::size_t room() const { return cap_ - text_.size(); }
    std::string text_;
    std::size_t cap_;
};

// One parsed conversion. precision stays empty when no '.' was given or when '*' gave a negative
// value; conversion stays 0 when the format ends before it.
struct Directive {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    std::size_t width = 0;
    std::optional<std::size_t> precision;
    int bits = 64;  // 8 for hh, 16 for h
    char conversion = 0;
};

class ArgCursor {
  public:
    explicit ArgCursor(std::span<const FormatArg> args) : args_(args) {}
    // Arguments are handed out strictly in order, '*' values included; once they run out this
    // returns null, which the formatters read as 0 or "".
    const FormatArg* next() { return index_ < args_.size() ? &args_[index_++] : nullptr; }

  private:
    std::span<const FormatArg> args_;
    std::size_t index_ = 0;
};

// A text argument, or none, counts as 0.
std::int64_t asInteger(const FormatArg* arg) {
    if (!arg) return 0;
    if (auto* i = std::get_if<std::int64_t>(arg)) return *i;
    if (auto* d = std::get_if<double>(arg)) return numeric::truncateToInt64(*d);
    return 0;
}

double asDouble(const FormatArg* arg) {
    if (!arg) return 0.0;
    if (auto* d = std::get_if<double>(arg)) return *d;
    if (auto* i = std::get_if<std::int64_t>(arg)) return static_cast<double>(*i);
    return 0.0;
}

std::string shortestText(double v) {
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, result.ptr);
}

std::string asText(const FormatArg* arg) {
    if (!arg) return {};
    if (auto* s = std::get_if<std::string>(arg)) return *s;
    if (auto* i = std::get_if<std::int64_t>(arg)) return std::to_string(*i);
    // The other two alternatives have been ruled out, so only a double is left.
    return shortestText(std::get<double>(*arg));
}

// Leaves pos after the digits and gives 0 when there are none. The value is held at kMaxField at
// each step, so "99999999999999999999" gives 1048576 instead of overflowing.
std::size_t saturatingDigits(std::string_view format, std::size_t& pos) {
    std::size_t value = 0;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
        value = std::min(kMaxField, value * 10 + static_cast<std::size_t>(format[pos] - '0'));
        ++pos;
    }
    return value;
}

// Writes sign/prefix, then body, padded to the width: spaces outside, or zeros between prefix and body.
void emitPadded(BoundedOutput& out, const Directive& directive, std::string_view prefix,
                std::string_view body, bool zeroPadAllowed) {
    std::size_t length = prefix.size() + body.size();
    std::size_t pad = directive.width > length ? directive.width - length : 0;
    if (directive.left) {
        out.put(prefix);
        out.put(body);
        out.fill(' ', pad);
    } else if (directive.zero && zeroPadAllowed) {
        out.put(prefix);
        out.fill('0', pad);
        out.put(body);
    } else {
        out.fill(' ', pad);
        out.put(prefix);
        out.put(body);
    }
}

void toUpperAscii(std::string& s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// '-' outranks '+', and '+' outranks ' ', as in C.
std::string signOf(bool negative, const Directive& directive) {
    if (negative) return "-";
    if (directive.plus) return "+";
    if (directive.space) return " ";
    return {};
}

void formatInteger(BoundedOutput& out, const Directive& directive, const FormatArg* arg,
                   std::size_t maxBytes) {
    std::int64_t value = asInteger(arg);
    bool isSigned = directive.conversion == 'd' || directive.conversion == 'i';
    std::uint64_t bits = static_cast<std::uint64_t>(value);
    bool negative = false;
    // Signed conversions narrow first: %hhd of 200 gives -56. The magnitude is then taken in
    // unsigned arithmetic, so INT64_MIN prints as -9223372036854775808 without overflow.
    if (isSigned) {
        if (directive.bits == 8) value = static_cast<std::int8_t>(value);
        if (directive.bits == 16) value = static_cast<std::int16_t>(value);
        negative = value < 0;
        bits = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    } else {
        if (directive.bits == 8) bits &= 0xFF;
        if (directive.bits == 16) bits &= 0xFFFF;
    }

    int base = 10;
    char conv = directive.conversion;
    if (conv == 'o') base = 8;
    if (conv == 'x' || conv == 'X' || conv == 'p') base = 16;
    // 64 bits need at most 22 octal digits, so 32 bytes are always enough.
    char digits[32];
    auto end = std::to_chars(digits, digits + sizeof digits, bits, base).ptr;
    std::string body(digits, end);
    if (conv == 'X' || conv == 'p') toUpperAscii(body);

    std::size_t precision = directive.precision.value_or(1);
    // As in C, a zero value with precision 0 prints no digits: %.0d of 0 is empty, and %#.0o of 0
    // is "0" through the octal rule below.
    if (bits == 0 && precision == 0) body.clear();
    precision = std::min(precision, maxBytes + 1);  // more zeros could not be shown
    if (body.size() < precision) body.insert(0, precision - body.size(), '0');
    // %#o adds a leading 0 only when the digits do not already start with one, for example after
    // precision padding.
    if (conv == 'o' && directive.alternate && (body.empty() || body.front() != '0')) body.insert(0, 1, '0');

    std::string prefix = isSigned ? signOf(negative, directive) : std::string();
    // 0x is given only for a nonzero value. %p gets no prefix, only uppercase digits.
    if ((conv == 'x' || conv == 'X') && directive.alternate && bits != 0) prefix = conv == 'x' ? "0x" : "0X";
    // Zero padding is allowed only without an explicit precision, so the 0 flag is ignored once
    // one is given, as in C.
    emitPadded(out, directive, prefix, body, !directive.precision.has_value());
}

std::string toCharsText(double magnitude, std::chars_format format, std::optional<int> precision) {
    // The precision is at most kMaxDoubleDigits, and a fixed double has at most 309 integer
    // digits, so the buffer holds any result.
    char buf[kMaxDoubleDigits + 400];
    std::to_chars_result result = precision
                                      ? std::to_chars(buf, buf + sizeof buf, magnitude, format, *precision)
                                      : std::to_chars(buf, buf + sizeof buf, magnitude, format);
    return std::string(buf, result.ptr);
}

// Inserts `count` zeros where the digits end: before the exponent when there is one.
void appendZeros(std::string& body, std::size_t count, char exponentMark) {
    // Used when more places are asked than kMaxDoubleDigits: to_chars writes 1100 places, and the
    // zeros beyond them go here, before the 'e' for %e.
    std::size_t at = exponentMark ? body.find(exponentMark) : std::string::npos;
    body.insert(at == std::string::npos ? body.size() : at, count, '0');
}

// For the # flag, a '.' is added at the end, or before the exponent, when to_chars wrote none, so
// %#.0f of 3 gives "3.".
void ensurePoint(std::string& body, char exponentMark) {
    if (body.find('.') != std::string::npos) return;
    std::size_t at = exponentMark ? body.find(exponentMark) : std::string::npos;
    body.insert(at == std::string::npos ? body.size() : at, 1, '.');
}

// Digits of a non-negative finite double for f, e, g and a.
std::string floatBody(double magnitude, const Directive& directive, std::size_t maxBytes) {
    // Uppercase conversions take the same paths as lowercase ones; formatFloat uppercases the
    // result afterwards.
    char conv = directive.conversion >= 'A' && directive.conversion <= 'Z'
                    ? static_cast<char>(directive.conversion - 'A' + 'a')
                    : directive.conversion;
    // The C default precision is 6. It is held at maxBytes+1, since no more digits could be shown.
    std::size_t asked = std::min(directive.precision.value_or(6), maxBytes + 1);
    int precision = static_cast<int>(std::min<std::size_t>(asked, kMaxDoubleDigits));
    std::size_t extraZeros = asked - static_cast<std::size_t>(precision);
    std::string body;
    if (conv == 'f') {
        body = toCharsText(magnitude, std::chars_format::fixed, precision);
        appendZeros(body, extraZeros, 0);
        if (directive.alternate) ensurePoint(body, 0);
    } else if (conv == 'e') {
        body = toCharsText(magnitude, std::chars_format::scientific, precision);
        appendZeros(body, extraZeros, 'e');
        if (directive.alternate) ensurePoint(body, 'e');
    } else if (conv == 'a') {
        // Without a precision, %a writes just enough hex digits to be exact.
        body = directive.precision ? toCharsText(magnitude, std::chars_format::hex, precision)
                                   : toCharsText(magnitude, std::chars_format::hex, std::nullopt);
        if (directive.alternate) ensurePoint(body, 'p');
    } else if (!directive.alternate) {
        // to_chars general behaves like %g: precision 0 counts as 1, and trailing zeros are
        // dropped.
        body = toCharsText(magnitude, std::chars_format::general, std::max(precision, 1));
    } else {
        // %#g keeps trailing zeros: choose the style as %g does, then write all the digits.
        int significant = std::max(precision, 1);
        // The exponent X of the value rounded to P significant digits picks the style. P > X >= -4
        // gives fixed with P-1-X decimals, otherwise scientific. For 0.0001 with P = 6, the probe
        // is "1.00000e-04" and X is -4, so fixed with 9 decimals gives "0.000100000".
        std::string probe = toCharsText(magnitude, std::chars_format::scientific, significant - 1);
        int exponent = 0;
        std::string_view expText(probe);
        expText.remove_prefix(expText.find('e') + 1);
        // The scientific form always has 'e' and a signed exponent; from_chars rejects a leading
        // '+', so it is removed first.
        if (expText.front() == '+') expText.remove_prefix(1);
        std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
        if (significant > exponent && exponent >= -4) {
            body = toCharsText(magnitude, std::chars_format::fixed, significant - 1 - exponent);
            ensurePoint(body, 0);
        } else {
            body = probe;
            ensurePoint(body, 'e');
        }
    }
    return body;
}

void formatFloat(BoundedOutput& out, const Directive& directive, const FormatArg* arg, std::size_t maxBytes) {
    double value = asDouble(arg);
    // signbit keeps the sign of -0.0 and of a negative NaN, so they print as "-0.000000" and
    // "-nan"; floatBody only ever sees the magnitude.
    bool negative = std::signbit(value);
    double magnitude = std::fabs(value);
    bool upper = directive.conversion >= 'A' && directive.conversion <= 'Z';
    std::string prefix = signOf(negative, directive);
    std::string body;
    bool finite = std::isfinite(magnitude);
    if (!finite) {
        // inf and nan keep their sign but get no zero padding, because finite is passed as
        // zeroPadAllowed.
        body = std::isnan(magnitude) ? "nan" : "inf";
    } else {
        body = floatBody(magnitude, directive, maxBytes);
        // For %a, the 0x goes in the prefix so that zero padding follows it: %010a of 1.0 gives
        // "0x00001p+0".
        if (directive.conversion == 'a' || directive.conversion == 'A') prefix += "0x";
    }
    // The prefix is uppercased too, so %A gives "0X1P+0", and %E and %G give "INF".
    if (upper) {
        toUpperAscii(body);
        toUpperAscii(prefix);
    }
    emitPadded(out, directive, prefix, body, finite);
}

void formatString(BoundedOutput& out, const Directive& directive, const FormatArg* arg) {
    std::string text = asText(arg);
    // The precision counts bytes, but the cut goes through fitLength, the same rule as the final
    // cut, so a double-byte character is not split.
    if (directive.precision) text.resize(cp932::fitLength(text, *directive.precision));
    emitPadded(out, directive, {}, text, true);
}

void formatChar(BoundedOutput& out, const Directive& directive, const FormatArg* arg) {
    char c = 0;
    // %c of a text takes its first byte; an empty text gives NUL, which is then written as
    // nothing.
    if (arg && std::holds_alternative<std::string>(*arg)) {
        const std::string& s = std::get<std::string>(*arg);
        if (!s.empty()) c = s.front();
    } else {
        c = static_cast<char>(asInteger(arg));
    }
    // A NUL would end the engine's text early; it is written as nothing.
    emitPadded(out, directive, {}, c ? std::string_view(&c, 1) : std::string_view(), true);
}

// Reads the flags, width, precision and length of the conversion after the '%' at `pos`; `pos` ends on the
// conversion character (or at the end of the format).
Directive parseDirective(std::string_view format, std::size_t& pos, ArgCursor& args) {
    Directive directive;
    for (; pos < format.size(); ++pos) {
        char c = format[pos];
        if (c == '-')
            directive.left = true;
        else if (c == '+')
            directive.plus = true;
        else if (c == ' ')
            directive.space = true;
        else if (c == '#')
            directive.alternate = true;
        else if (c == '0')
            directive.zero = true;
        else
            break;
    }
    // A negative '*' width sets left alignment and uses its magnitude, as in C: -8 gives a
    // left-justified width of 8.
    if (pos < format.size() && format[pos] == '*') {
        ++pos;
        std::int64_t width = asInteger(args.next());
        if (width < 0) directive.left = true;
        // The magnitude is taken in unsigned arithmetic, so INT64_MIN does not overflow before it
        // is held at kMaxField.
        std::uint64_t magnitude =
            width < 0 ? 0 - static_cast<std::uint64_t>(width) : static_cast<std::uint64_t>(width);
        directive.width = static_cast<std::size_t>(std::min<std::uint64_t>(magnitude, kMaxField));
    } else {
        directive.width = saturatingDigits(format, pos);
    }
    if (pos < format.size() && format[pos] == '.') {
        ++pos;
        if (pos < format.size() && format[pos] == '*') {
            ++pos;
            std::int64_t precision = asInteger(args.next());
            // A negative '*' precision leaves precision empty, which counts as if none were given.
            if (precision >= 0)
                directive.precision = static_cast<std::size_t>(std::min<std::int64_t>(precision, kMaxField));
        } else {
            // A '.' with no digits gives precision 0, as in C.
            directive.precision = saturatingDigits(format, pos);
        }
    }
    auto startsWith = [&](std::string_view s) { return format.substr(pos, s.size()) == s; };
    // Longer modifiers are tried first ("hh" before "h", "ll" and "I64" before "l" and "I"). Every
    // modifier except hh and h is only skipped, since arguments are already 64-bit or double.
    if (startsWith("hh")) {
        directive.bits = 8;
        pos += 2;
    } else if (startsWith("h")) {
        directive.bits = 16;
        pos += 1;
    } else if (startsWith("I64") || startsWith("I32")) {
        pos += 3;
    } else if (startsWith("ll")) {
        pos += 2;
    } else if (pos < format.size() &&
               std::string_view("lLIjztwq").find(format[pos]) != std::string_view::npos) {
        pos += 1;
    }
    // When the format ends here, pos equals its size, which formatText treats as an unfinished
    // conversion.
    if (pos < format.size()) directive.conversion = format[pos];
    return directive;
}

}  // namespace

std::string formatText(std::string_view format, std::span<const FormatArg> args, std::size_t maxBytes) {
    BoundedOutput out(maxBytes);
    ArgCursor cursor(args);
    for (std::size_t pos = 0; pos < format.size() && !out.full();) {
        // A double-byte character is copied as one unit, so the loop never starts in the middle of
        // one.
        std::size_t length = cp932::charLength(format, pos);
        if (length == 2 || format[pos] != '%') {
            out.put(format.substr(pos, length));
            pos += length;
            continue;
        }
        // start keeps the '%' so that unfinished and unknown conversions can be copied as they
        // stand.
        std::size_t start = pos++;
        Directive directive = parseDirective(format, pos, cursor);
        if (pos >= format.size()) {  // unfinished: copied as it stands
            out.put(format.substr(start));
            break;
        }
        // Steps over the conversion character. A double-byte lead byte there is skipped whole and
        // falls to the default case.
        pos += cp932::charLength(format, pos);
        switch (directive.conversion) {
            case '%':
                out.put('%');
                break;
            case 'd':
            case 'i':
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                formatInteger(out, directive, cursor.next(), maxBytes);
                break;
            case 'p':
                // Forcing precision 8 gives at least eight digits and turns off zero padding: 255
                // gives "000000FF".
                directive.precision = 8;
                formatInteger(out, directive, cursor.next(), maxBytes);
                break;
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                formatFloat(out, directive, cursor.next(), maxBytes);
                break;
            case 's':
            case 'S':
            case 'Z':
                formatString(out, directive, cursor.next());
                break;
            case 'c':
            case 'C':
                formatChar(out, directive, cursor.next());
                break;
            case 'n':
                break;
            default:
                // The whole directive, from '%' through the conversion, is copied: "%5k" stays
                // "%5k". Any '*' in it has still used an argument.
                out.put(format.substr(start, pos - start));
                break;
        }
    }
    std::string& text = out.text();
    // Cuts back to maxBytes, dropping the extra byte and any lead byte left without its partner.
    // With maxBytes 1023, if the 1023rd byte is a lead byte whose partner is the extra byte, the
    // text ends at 1022 bytes.
    text.resize(cp932::fitLength(text, maxBytes));
    return std::move(text);
}

}  // namespace qalen
