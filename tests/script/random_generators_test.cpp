/*
 * Checks both generators against fixed outputs. For the C run-time generator it checks the
 * unseeded sequence, the one-step formula after seeding, and the range while its state wraps. For
 * the Mersenne Twister it checks outputs from the default seed and seed 1. Reseeding either one
 * restarts its sequence.
 */
#include "script/random_generators.hpp"

#include <gtest/gtest.h>

namespace qalen {
namespace {

TEST(RandomGenerators, CRuntimeSequence) {
    CRuntimeRandom unseeded;  // the C run-time's rand() before any srand() call
    for (int expected : {41, 18467, 6334, 26500, 19169, 15724}) EXPECT_EQ(unseeded.next(), expected);

    CRuntimeRandom seeded(12345);
    int first = seeded.next();
    seeded.seed(12345);
    EXPECT_EQ(seeded.next(), first);  // reseeding restarts the sequence
    EXPECT_EQ(first, static_cast<int>(((12345u * 214013u + 2531011u) >> 16) & 0x7FFF));
}

TEST(RandomGenerators, CRuntimeStaysInRangeAcrossTheWrap) {
    // Seed 0xFFFFFFFF makes the first multiply overflow 32 bits, so every output is checked in
    // range after the state has wrapped.
    CRuntimeRandom random(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) {
        int r = random.next();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, CRuntimeRandom::kMax);
    }
}

TEST(RandomGenerators, MersenneTwisterReferenceOutputs) {
    MersenneTwister standard;  // seed 5489
    EXPECT_EQ(standard.next(), 3499211612u);
    EXPECT_EQ(standard.next(), 581869302u);
    for (int i = 3; i < 10000; ++i) standard.next();
    EXPECT_EQ(standard.next(), 4123659995u);  // the 10000th output fixed by the C++ standard

    MersenneTwister reseeded(1);
    std::uint32_t first = reseeded.next();
    reseeded.seed(1);
    EXPECT_EQ(reseeded.next(), first);
    EXPECT_EQ(first, 1791095845u);
}

}  // namespace
}  // namespace qalen
