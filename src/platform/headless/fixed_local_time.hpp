// Headless local time: starts at a fixed date-time and moves with the virtual clock, so runs repeat exactly.
#pragma once

#include <cstdint>

#include "platform/clock.hpp"
#include "platform/system_info.hpp"

namespace qalen::platform {

class FixedLocalTime final : public LocalTime {
  public:
    // `start` is the local time when `clock` reads `clockStartMs`; the local zone is UTC.
    FixedLocalTime(const LocalDateTime& start, Clock& clock, std::uint64_t clockStartMs);
    LocalDateTime now() override;
    std::int64_t unixSeconds() override;

  private:
    std::int64_t nowUnixMs();
    std::int64_t startUnixMs_;
    Clock& clock_;
    std::uint64_t clockStartMs_;
};

}  // namespace qalen::platform
