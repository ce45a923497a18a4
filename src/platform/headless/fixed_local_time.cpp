/*
 * Local time is a fixed start instant plus the virtual clock's progress since `clockStartMs`,
 * converted through the calendar helpers.
 */
#include "platform/headless/fixed_local_time.hpp"

#include "platform/calendar.hpp"

namespace qalen::platform {

FixedLocalTime::FixedLocalTime(const LocalDateTime& start, Clock& clock, std::uint64_t clockStartMs)
    : startUnixMs_(toUnixSeconds(start) * 1000 + start.millisecond),
      clock_(clock),
      clockStartMs_(clockStartMs) {}

std::int64_t FixedLocalTime::nowUnixMs() {
    std::uint64_t now = clock_.nowMs();
    // A clock reading before the start counts as no time elapsed, never as negative.
    std::int64_t elapsed = now > clockStartMs_ ? static_cast<std::int64_t>(now - clockStartMs_) : 0;
    return startUnixMs_ + elapsed;
}

LocalDateTime FixedLocalTime::now() {
    return fromUnixMilliseconds(nowUnixMs());
}

std::int64_t FixedLocalTime::unixSeconds() {
    std::int64_t ms = nowUnixMs();
    // Rounds toward minus infinity: -1 ms gives (-1 - 999) / 1000 = -1 s, not 0.
    return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

}  // namespace qalen::platform
