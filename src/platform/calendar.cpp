/*
 * Converts between proleptic Gregorian dates and day or millisecond counts since 1970, using
 * 400-year era arithmetic, and parses fixed-width ISO date-times. The parser reads each field with
 * readFixed and expect, checks ranges against daysInMonth, then gets the day of the week by
 * converting the date's midnight back through fromUnixMilliseconds.
 */
#include "platform/calendar.hpp"

#include <charconv>

namespace qalen::platform {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

bool isLeapYear(int year) {
    // For example, 1900 is not a leap year and 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Reads exactly `digits` decimal digits at `pos`.
bool readFixed(std::string_view text, std::size_t& pos, std::size_t digits, int& out) {
    if (pos + digits > text.size()) return false;
    for (std::size_t i = 0; i < digits; ++i)
        if (text[pos + i] < '0' || text[pos + i] > '9') return false;
    // Every byte has already been checked as a digit, so from_chars cannot fail here, and four
    // digits fit an int.
    std::from_chars(text.data() + pos, text.data() + pos + digits, out);
    pos += digits;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && isLeapYear(year)) return 29;
    // month must be 1..12. parseIsoDateTime checks the month before the day, so short-circuiting
    // keeps this index in range.
    return kDays[month - 1];
}

std::int64_t daysFromCivil(int year, int month, int day) {
    // Howard Hinnant's days_from_civil: counts in 400-year eras starting on 1 March.
    std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    // Subtracting 399 first makes the division round toward minus infinity for negative years.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yearOfEra = y - era * 400;
    // Examples: March 1 gives 0, and February 1 gives (153*11+2)/5 = 337.
    std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01: y = 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4*146097
    // + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

std::int64_t toUnixSeconds(const LocalDateTime& t) {
    return daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

LocalDateTime fromUnixMilliseconds(std::int64_t ms) {
    std::int64_t days = ms / kMsPerDay;
    std::int64_t rest = ms % kMsPerDay;
    // This turns truncation into floor division. For example, -1 ms gives days -1 and rest
    // 86399999, which is 1969-12-31 23:59:59.999.
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    // Inverse of daysFromCivil.
    std::int64_t z = days + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t dayOfEra = z - era * 146097;
    std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    std::int64_t mp = (5 * dayOfYear + 2) / 153;
    LocalDateTime t;
    t.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
    // 1970-01-01 was a Thursday.
    t.dayOfWeek = static_cast<int>(((days % 7) + 7 + 4) % 7);
    t.hour = static_cast<int>(rest / 3'600'000);
    t.minute = static_cast<int>(rest / 60'000 % 60);
    t.second = static_cast<int>(rest / 1000 % 60);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
}

std::optional<LocalDateTime> parseIsoDateTime(std::string_view text) {
    LocalDateTime t;
    std::size_t pos = 0;
    if (!readFixed(text, pos, 4, t.year) || !expect(text, pos, '-') || !readFixed(text, pos, 2, t.month) ||
        !expect(text, pos, '-') || !readFixed(text, pos, 2, t.day))
        return std::nullopt;
    // A date without a time means midnight.
    t.hour = t.minute = t.second = t.millisecond = 0;
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != ' ') return std::nullopt;
        ++pos;
        if (!readFixed(text, pos, 2, t.hour) || !expect(text, pos, ':') || !readFixed(text, pos, 2, t.minute))
            return std::nullopt;
        // Seconds and milliseconds are optional, but any text left over must begin with the
        // separator of the next field.
        if (pos < text.size() && (!expect(text, pos, ':') || !readFixed(text, pos, 2, t.second)))
            return std::nullopt;
        if (pos < text.size() && (!expect(text, pos, '.') || !readFixed(text, pos, 3, t.millisecond)))
            return std::nullopt;
        if (pos != text.size()) return std::nullopt;
    }
    // The upper year bound of 9999 already follows from the four-digit field.
    if (t.year < 1601 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    t.dayOfWeek = fromUnixMilliseconds(daysFromCivil(t.year, t.month, t.day) * kMsPerDay).dayOfWeek;
    return t;
}

}  // namespace qalen::platform
