#include "core/wait_budget.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace qalen {
namespace {

TEST(WaitBudget, OneSecondOfClockPerFrame) {
    const WaitBudget unlimited;
    EXPECT_FALSE(unlimited.limited());
    EXPECT_FALSE(unlimited.exhausted(UINT64_MAX));

    const WaitBudget budget(10000, 120);
    EXPECT_TRUE(budget.limited());
    EXPECT_FALSE(budget.exhausted(10000 + 119999));
    EXPECT_TRUE(budget.exhausted(10000 + 120000));

    // A limit too large for the clock never runs out instead of wrapping round to the past.
    const WaitBudget huge(UINT64_MAX - 5, UINT64_MAX);
    EXPECT_FALSE(huge.exhausted(UINT64_MAX - 1));
}

}  // namespace
}  // namespace qalen
