// The desktop clock: real milliseconds, real sleeps, and tickers on their own thread.
#include "platform/sdl/sdl_clock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace qalen::platform {
namespace {

// Waits (in real time, up to a generous limit) until `done` holds.
bool eventually(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(SdlClock, SleepsAtLeastAsLongAsAskedAndNeverRunsBackwards) {
    SdlClock clock;
    std::uint64_t before = clock.nowMs();
    clock.sleepMs(20);
    std::uint64_t after = clock.nowMs();
    EXPECT_GE(after, before + 20);
    // timeGetTime is the millisecond clock cut to 32 bits: read between two readings of it (a millisecond may
    // pass between the calls on a busy machine).
    const std::uint64_t first = clock.nowMs();
    const std::uint32_t cut = clock.timeGetTime();
    const std::uint64_t last = clock.nowMs();
    EXPECT_GE(cut, static_cast<std::uint32_t>(first));
    EXPECT_LE(cut, static_cast<std::uint32_t>(last));
}

TEST(SdlClock, TickersRunOnTheirOwnThreadUntilRemoved) {
    SdlClock clock;
    std::atomic<int> runs{0};
    std::atomic<bool> onOtherThread{true};
    std::atomic<std::uint64_t> lastNow{0};
    const std::thread::id mainThread = std::this_thread::get_id();
    int id = clock.addTicker(2, [&](std::uint64_t now) {
        if (std::this_thread::get_id() == mainThread) onOtherThread = false;
        lastNow = now;
        ++runs;
    });
    ASSERT_TRUE(eventually([&] { return runs >= 3; }));
    EXPECT_TRUE(onOtherThread);
    EXPECT_LE(lastNow.load(), clock.nowMs());
    clock.removeTicker(id);
    const int afterRemoval = runs;
    clock.sleepMs(20);
    EXPECT_EQ(runs, afterRemoval);
}

TEST(SdlClock, RemovingATickerWaitsForItsRunToEnd) {
    SdlClock clock;
    std::atomic<bool> inside{false}, entered{false};
    int id = clock.addTicker(1, [&](std::uint64_t) {
        inside = true;
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        inside = false;
    });
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    clock.removeTicker(id);
    // What the ticker uses may be freed now.
    EXPECT_FALSE(inside);
}

TEST(SdlClock, ATickerMayRemoveItselfAndOthersKeepRunning) {
    SdlClock clock;
    std::atomic<int> selfRuns{0}, otherRuns{0};
    int selfId = 0;
    std::atomic<bool> idKnown{false};
    selfId = clock.addTicker(1, [&](std::uint64_t) {
        if (!idKnown) return;
        ++selfRuns;
        clock.removeTicker(selfId);  // must not wait for itself
    });
    idKnown = true;
    int other = clock.addTicker(1, [&](std::uint64_t) { ++otherRuns; });
    ASSERT_TRUE(eventually([&] { return selfRuns >= 1 && otherRuns >= 5; }));
    EXPECT_EQ(selfRuns, 1);
    clock.removeTicker(other);
}

}  // namespace
}  // namespace qalen::platform
