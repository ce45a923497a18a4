// Time source of the engine. Thread-safe.
#pragma once

#include <cstdint>
#include <functional>

namespace qalen::platform {

class Clock {
  public:
    virtual ~Clock() = default;

    // Milliseconds on a 64-bit clock that never wraps; internal deadlines use this.
    virtual std::uint64_t nowMs() = 0;
    // What scripts see as `timeGetTime`: the same clock cut to 32 bits (it wraps after 49.7 days).
    std::uint32_t timeGetTime() { return static_cast<std::uint32_t>(nowMs()); }

    // Waits `ms` milliseconds. The headless clock advances its virtual time instead and runs every ticker
    // that falls due on the way, in order, so a run is deterministic.
    virtual void sleepMs(std::uint32_t ms) = 0;

    // Periodic work that the original ran on its own threads (sound tick, audio render). The headless clock
    // runs it from sleepMs as virtual time passes; a real clock runs it on an OS thread. Returns an id for
    // removeTicker.
    using Ticker = std::function<void(std::uint64_t nowMs)>;
    virtual int addTicker(std::uint32_t periodMs, Ticker ticker) = 0;
    virtual void removeTicker(int id) = 0;
};

}  // namespace qalen::platform
