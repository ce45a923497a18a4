// The real clock of a desktop run: SDL's millisecond counter, real sleeps, and tickers on their own OS
// thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "platform/clock.hpp"

namespace qalen::platform {

class SdlClock final : public Clock {
  public:
    SdlClock() = default;
    ~SdlClock() override;
    SdlClock(const SdlClock&) = delete;
    SdlClock& operator=(const SdlClock&) = delete;

    std::uint64_t nowMs() override;
    void sleepMs(std::uint32_t ms) override;
    // Tickers run on one thread, started with the first ticker; a late ticker runs once, not once per missed
    // period.
    int addTicker(std::uint32_t periodMs, Ticker ticker) override;
    // When the ticker is running on the ticker thread, waits until that run has finished (unless called from
    // the ticker itself), so what the ticker uses may be freed afterwards.
    void removeTicker(int id) override;

  private:
    struct Entry {
        std::uint32_t periodMs;
        std::uint64_t dueMs;
        Ticker ticker;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, Entry> tickers_;
    int nextId_ = 1;
    int runningId_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace qalen::platform
