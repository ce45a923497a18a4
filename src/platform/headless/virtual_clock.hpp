// The headless clock: virtual milliseconds that move only when someone sleeps, so a run is the same every
// time.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/clock.hpp"

namespace qalen::platform {

// Where the headless clock starts unless told otherwise (`--clock-start`).
inline constexpr std::uint64_t kDefaultClockStartMs = 10000;

class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(std::uint64_t startMs) : now_(startMs) {}

    std::uint64_t nowMs() override;
    // Advances virtual time by `ms`, running each ticker that falls due on the way at its due time: earliest
    // due first, ties in the order the tickers were added. A ticker may add or remove tickers and read the
    // clock.
    void sleepMs(std::uint32_t ms) override;
    // The first run of a ticker is one period after it is added. A period of 0 counts as 1 ms.
    int addTicker(std::uint32_t periodMs, Ticker ticker) override;
    void removeTicker(int id) override;

    // Advances to `targetMs` (never backwards), as sleepMs does.
    void advanceTo(std::uint64_t targetMs);

  private:
    struct Entry {
        std::uint32_t periodMs;
        std::uint64_t dueMs;
        Ticker ticker;
    };
    std::mutex mutex_;
    std::uint64_t now_;
    int nextId_ = 1;
    std::map<int, Entry> tickers_;  // by id, which is also the order they were added
};

}  // namespace qalen::platform
