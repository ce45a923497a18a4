/*
 * Tests date-time text parsing and conversion to and from Unix time. parseIsoDateTime returns an
 * empty result for anything that is not a complete, valid date; otherwise it returns all fields,
 * including a computed day of week. toUnixSeconds and fromUnixMilliseconds convert between those
 * fields and a signed count since the Unix epoch.
 */
#include "platform/calendar.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qalen::platform {
namespace {

TEST(Calendar, ParsesIsoDateTimes) {
    struct Case {
        const char* text;
        int year, month, day, dayOfWeek, hour, minute, second, millisecond;
    };
    // The time may follow a T or a space, seconds and a three-digit millisecond part are optional,
    // and the year range runs from the lowest accepted year up to four nines.
    const Case cases[] = {
        {"2024-04-01", 2024, 4, 1, 1, 0, 0, 0, 0},
        {"2024-02-29T23:59:59", 2024, 2, 29, 4, 23, 59, 59, 0},
        {"2000-01-01 08:30", 2000, 1, 1, 6, 8, 30, 0, 0},
        {"1970-01-01T00:00:00.250", 1970, 1, 1, 4, 0, 0, 0, 250},
        {"1601-01-01", 1601, 1, 1, 1, 0, 0, 0, 0},
        {"9999-12-31T23:59:59.999", 9999, 12, 31, 5, 23, 59, 59, 999},
    };
    for (const Case& c : cases) {
        auto t = parseIsoDateTime(c.text);
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(t->year, c.year) << c.text;
        EXPECT_EQ(t->month, c.month) << c.text;
        EXPECT_EQ(t->day, c.day) << c.text;
        EXPECT_EQ(t->dayOfWeek, c.dayOfWeek) << c.text;
        EXPECT_EQ(t->hour, c.hour) << c.text;
        EXPECT_EQ(t->minute, c.minute) << c.text;
        EXPECT_EQ(t->second, c.second) << c.text;
        EXPECT_EQ(t->millisecond, c.millisecond) << c.text;
    }
}

TEST(Calendar, RejectsMalformedOrImpossibleDates) {
    // Refused: missing or short fields, an unpadded month or day, a leap day in a common year, an
    // out-of-range month, day, hour, minute or second, an hour without minutes, fewer than three
    // millisecond digits, an unknown separator, a zone suffix, an early year, a sign and trailing
    // whitespace.
    for (const char* text : {"", "2024", "2024-4-01", "2024-04-1", "2023-02-29", "2024-13-01", "2024-00-10",
                             "2024-04-31", "2024-04-01T24:00", "2024-04-01T12:60", "2024-04-01T12:00:60",
                             "2024-04-01T12", "2024-04-01T12:00:00.5", "2024-04-01X12:00",
                             "2024-04-01T12:00Z", "1600-12-31", "+024-04-01", "2024-04-01 "})
        EXPECT_FALSE(parseIsoDateTime(text)) << '"' << text << '"';
}

TEST(Calendar, UnixTimeRoundTrips) {
    struct Case {
        const char* text;
        std::int64_t seconds;
    };
    // Covers the epoch itself, a negative value just before it, and one second past the largest
    // signed 32-bit value, so the conversion must work in 64 bits.
    const Case cases[] = {{"1970-01-01", 0},
                          {"2000-03-01T00:00:01", 951868801},
                          {"1969-12-31T23:59:59", -1},
                          {"2038-01-19T03:14:08", 2147483648}};
    for (const Case& c : cases) {
        auto t = parseIsoDateTime(c.text);
        ASSERT_TRUE(t);
        EXPECT_EQ(toUnixSeconds(*t), c.seconds) << c.text;
        // fromUnixMilliseconds takes milliseconds, hence the factor of 1000; converting back must
        // give the same seconds and weekday.
        LocalDateTime back = fromUnixMilliseconds(c.seconds * 1000);
        EXPECT_EQ(toUnixSeconds(back), c.seconds) << c.text;
        EXPECT_EQ(back.dayOfWeek, t->dayOfWeek) << c.text;
    }
}

}  // namespace
}  // namespace qalen::platform
