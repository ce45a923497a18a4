#include "platform/headless/virtual_clock.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qalen::platform {
namespace {

TEST(VirtualClock, SleepAdvancesVirtualTimeOnly) {
    VirtualClock clock(kDefaultClockStartMs);
    EXPECT_EQ(clock.nowMs(), 10000u);
    clock.sleepMs(0);
    EXPECT_EQ(clock.nowMs(), 10000u);
    clock.sleepMs(16);
    clock.sleepMs(17);
    EXPECT_EQ(clock.nowMs(), 10033u);
    clock.advanceTo(9000);  // never backwards
    EXPECT_EQ(clock.nowMs(), 10033u);

    VirtualClock wrapping(0xFFFFFFF0u);
    wrapping.sleepMs(0x20);
    EXPECT_EQ(wrapping.nowMs(), 0x100000010u);
    EXPECT_EQ(wrapping.timeGetTime(), 0x10u);  // what scripts see wraps; the 64-bit clock does not
}

TEST(VirtualClock, TickersRunAtTheirDueTimesInOrder) {
    VirtualClock clock(1000);
    std::vector<std::string> log;
    auto record = [&](const char* name) {
        return [&log, name, &clock](std::uint64_t now) {
            EXPECT_EQ(clock.nowMs(), now);  // the clock reads the due time while the ticker runs
            log.push_back(std::string(name) + "@" + std::to_string(now - 1000));
        };
    };
    clock.addTicker(5, record("a"));
    clock.addTicker(3, record("b"));
    clock.addTicker(0, record("c"));  // a period of 0 counts as 1 ms
    clock.sleepMs(2);
    EXPECT_EQ(log, (std::vector<std::string>{"c@1", "c@2"}));
    log.clear();
    clock.sleepMs(4);
    // Equal due times run in the order the tickers were added.
    EXPECT_EQ(log, (std::vector<std::string>{"b@3", "c@3", "c@4", "a@5", "c@5", "b@6", "c@6"}));
    EXPECT_EQ(clock.nowMs(), 1006u);
}

TEST(VirtualClock, TickersMayAddAndRemoveTickers) {
    VirtualClock clock(0);
    std::vector<std::string> log;
    int self = 0, other = 0;
    self = clock.addTicker(2, [&](std::uint64_t now) {
        log.push_back("self@" + std::to_string(now));
        if (now == 2) clock.addTicker(1, [&](std::uint64_t t) { log.push_back("new@" + std::to_string(t)); });
        if (now == 4) {
            clock.removeTicker(self);
            clock.removeTicker(other);  // due at the same time, but removed before its turn
        }
    });
    other = clock.addTicker(4, [&](std::uint64_t now) { log.push_back("other@" + std::to_string(now)); });
    clock.sleepMs(10);
    EXPECT_EQ(log, (std::vector<std::string>{"self@2", "new@3", "self@4", "new@4", "new@5", "new@6", "new@7",
                                             "new@8", "new@9", "new@10"}));
}

}  // namespace
}  // namespace qalen::platform
