/*
 * Keeps time with SDL's millisecond counter and runs periodic tickers on one background thread,
 * which the first addTicker starts. The thread waits on changed_ until the earliest due entry,
 * then runs it with the mutex released, recording its id in runningId_ so removeTicker can wait
 * for that run to end. Every change to the map, runningId_ or stopping_ is followed by a notify,
 * so the thread and any waiter check again.
 */
#include "platform/sdl/sdl_clock.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>

namespace qalen::platform {

SdlClock::~SdlClock() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::uint64_t SdlClock::nowMs() {
    return SDL_GetTicks64();
}

void SdlClock::sleepMs(std::uint32_t ms) {
    SDL_Delay(ms);
}

int SdlClock::addTicker(std::uint32_t periodMs, Ticker ticker) {
    std::lock_guard lock(mutex_);
    // A zero period becomes 1 ms, so an entry can never be due again at the same instant.
    std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
    int id = nextId_++;
    tickers_.emplace(id, Entry{period, nowMs() + period, std::move(ticker)});
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    changed_.notify_all();
    return id;
}

void SdlClock::removeTicker(int id) {
    std::unique_lock lock(mutex_);
    tickers_.erase(id);
    if (std::this_thread::get_id() != thread_.get_id()) changed_.wait(lock, [&] { return runningId_ != id; });
    changed_.notify_all();
}

void SdlClock::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        auto next = std::min_element(tickers_.begin(), tickers_.end(), [](const auto& a, const auto& b) {
            return a.second.dueMs < b.second.dueMs;
        });
        if (next == tickers_.end()) {
            changed_.wait(lock);
            continue;
        }
        std::uint64_t now = nowMs();
        if (next->second.dueMs > now) {
            changed_.wait_for(lock, std::chrono::milliseconds(next->second.dueMs - now));
            continue;
        }
        Entry& entry = next->second;
        // The next due time is one period after the old one, but at least 1 ms after now: with
        // period 10, due 100 and now 135, it becomes 136 rather than 110.
        entry.dueMs = std::max(entry.dueMs + entry.periodMs, now + 1);
        Ticker ticker = entry.ticker;
        runningId_ = next->first;
        lock.unlock();
        ticker(now);
        lock.lock();
        runningId_ = 0;
        changed_.notify_all();
    }
}

}  // namespace qalen::platform
