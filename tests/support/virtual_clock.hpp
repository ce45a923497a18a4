// A virtual millisecond clock for tests that need only time: sleeping advances it and runs the tickers that
// fall due, in order.
#pragma once

#include <cstdint>
#include <map>

#include "platform/clock.hpp"

namespace qalen::test {

class VirtualClock : public platform::Clock {
  public:
    explicit VirtualClock(std::uint64_t startMs = 10000) : now_(startMs) {}

    std::uint64_t nowMs() override { return now_; }
    void sleepMs(std::uint32_t ms) override { advance(ms); }
    int addTicker(std::uint32_t periodMs, Ticker ticker) override {
        tickers_[nextId_] =
            Entry{periodMs == 0 ? 1 : periodMs, now_ + (periodMs == 0 ? 1 : periodMs), std::move(ticker)};
        return nextId_++;
    }
    void removeTicker(int id) override { tickers_.erase(id); }

    // Moves time forward as if work had taken `ms`.
    void advance(std::uint64_t ms) {
        const std::uint64_t target = now_ + ms;
        for (;;) {
            Entry* due = nullptr;
            for (auto& [id, entry] : tickers_)
                if (entry.next <= target && (!due || entry.next < due->next)) due = &entry;
            if (!due) break;
            now_ = due->next;
            due->next += due->period;
            Ticker run = due->run;  // a ticker may remove itself
            run(now_);
        }
        now_ = target;
    }
    void set(std::uint64_t ms) { now_ = ms; }

  private:
    struct Entry {
        std::uint32_t period;
        std::uint64_t next;
        Ticker run;
    };
    std::uint64_t now_;
    std::map<int, Entry> tickers_;
    int nextId_ = 1;
};

}  // namespace qalen::test
