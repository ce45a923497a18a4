// Civil-calendar arithmetic (proleptic Gregorian, no time zones) for the local-time sources and the `--date`
// option: days since 1970, day of the week, and parsing ISO 8601 date-times.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/system_info.hpp"

namespace qalen::platform {

// Days from 1970-01-01 to the given date (negative before it).
std::int64_t daysFromCivil(int year, int month, int day);
int daysInMonth(int year, int month);

// Seconds since 1970-01-01 00:00:00 of a date-time read as UTC (milliseconds are dropped).
std::int64_t toUnixSeconds(const LocalDateTime& t);
// The date-time `ms` milliseconds after 1970-01-01 00:00:00, with its day of the week.
LocalDateTime fromUnixMilliseconds(std::int64_t ms);

// "YYYY-MM-DD", optionally followed by 'T' or ' ' and "HH:MM", "HH:MM:SS" or "HH:MM:SS.mmm". Years 1601..9999
// (what the Windows system time can hold). Nullopt for anything else, including out-of-range fields.
std::optional<LocalDateTime> parseIsoDateTime(std::string_view text);

}  // namespace qalen::platform
