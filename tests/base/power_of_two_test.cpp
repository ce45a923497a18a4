#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/numeric.hpp"

namespace qalen::numeric {
namespace {

TEST(PowerOfTwo, IntegerExponentsAreExact) {
    for (int n = -1074; n <= 1023; ++n) ASSERT_EQ(powerOfTwo(n), std::ldexp(1.0, n)) << n;
}

TEST(PowerOfTwo, SpecialValues) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(powerOfTwo(std::nan(""))));
    EXPECT_EQ(powerOfTwo(kInf), kInf);
    EXPECT_EQ(powerOfTwo(-kInf), 0.0);
    EXPECT_EQ(powerOfTwo(1024.0), kInf);
    EXPECT_EQ(powerOfTwo(1e300), kInf);
    EXPECT_EQ(powerOfTwo(-1075.0), 0.0);  // half the smallest subnormal rounds to even
    EXPECT_EQ(powerOfTwo(-1e300), 0.0);
    EXPECT_EQ(powerOfTwo(-0.0), 1.0);
}

// The correctly rounded values, computed with 60 significant digits; the results are pinned bit for bit, so
// any change of the computation shows here.
TEST(PowerOfTwo, PinnedFractionalResults) {
    struct Case {
        double exponent, expected;
    };
    const Case cases[] = {
        {0.5, 0x1.6a09e667f3bcdp+0},        {0.01, 0x1.01c7d6c404f0cp+0},
        {-0.37, 0x1.8c2d382bb2f2bp-1},      {10.3, 0x1.3b2c47bff832cp+10},
        {1023.99, 0x1.fc769e9b9c396p+1023}, {-0.015625, 0x1.fa7c1819e90d8p-1},
        {0.2, 0x1.2611186bae675p+0},        {1.5, 0x1.6a09e667f3bcdp+1},
        {0.7, 0x1.9fdf8bcce533dp+0},        {-1060.3, 0x0.00000000033fcp-1022},
    };
    for (const Case& c : cases) EXPECT_EQ(powerOfTwo(c.exponent), c.expected) << std::hexfloat << c.exponent;
}

TEST(PowerOfTwo, AgreesWithTheLibraryWithinOneUnit) {
    for (double x = -80.0; x <= 80.0; x += 0.0137) {
        double ours = powerOfTwo(x), library = std::exp2(x);
        ASSERT_LE(std::fabs(ours - library), std::nextafter(library, HUGE_VAL) - library) << x;
    }
}

}  // namespace
}  // namespace qalen::numeric
