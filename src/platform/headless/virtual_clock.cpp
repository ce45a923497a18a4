/*
 * Time moves only in advanceTo, which sleepMs calls with now plus the delay. Each pass picks the
 * earliest due ticker at or before the target, moves the clock to its due time, books its next run
 * and calls it outside the lock. A ticker may therefore call back into the clock without
 * deadlocking on the mutex.
 */
#include "platform/headless/virtual_clock.hpp"

#include <algorithm>

namespace qalen::platform {

std::uint64_t VirtualClock::nowMs() {
    std::lock_guard lock(mutex_);
    return now_;
}

void VirtualClock::sleepMs(std::uint32_t ms) {
    std::uint64_t target;
    {
        std::lock_guard lock(mutex_);
        target = now_ + ms;
    }
    advanceTo(target);
}

void VirtualClock::advanceTo(std::uint64_t targetMs) {
    for (;;) {
        Ticker ticker;
        std::uint64_t due = 0;
        {
            std::lock_guard lock(mutex_);
            auto next = tickers_.end();
            for (auto it = tickers_.begin(); it != tickers_.end(); ++it)
                if (it->second.dueMs <= targetMs &&
                    (next == tickers_.end() || it->second.dueMs < next->second.dueMs))
                    next = it;
            if (next == tickers_.end()) {
                now_ = std::max(now_, targetMs);
                return;
            }
            due = next->second.dueMs;
            now_ = std::max(now_, due);
            // The next run is booked before the call. With now 10000 and a 16 ms ticker,
            // sleepMs(40) runs it at 10016 and 10032, then stops at 10040 with 10048 pending.
            next->second.dueMs = due + next->second.periodMs;
            ticker = next->second.ticker;  // a copy: the ticker may remove itself while it runs
        }
        ticker(due);
    }
}

int VirtualClock::addTicker(std::uint32_t periodMs, Ticker ticker) {
    std::lock_guard lock(mutex_);
    std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
    int id = nextId_++;
    tickers_.emplace(id, Entry{period, now_ + period, std::move(ticker)});
    return id;
}

void VirtualClock::removeTicker(int id) {
    std::lock_guard lock(mutex_);
    tickers_.erase(id);
}

}  // namespace qalen::platform
