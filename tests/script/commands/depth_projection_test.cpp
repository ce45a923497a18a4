#include "script/commands/depth_projection.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "script/assembled_script_fixture.hpp"

namespace qalen::commands {
namespace {

// The inputs of most cases: depth factors of 1, and values that keep every result exact.
DepthInputs baseInputs() {
    DepthInputs in;
    in.i = {0, 1, 2, 0, 0, 10, 20, 0};  // different identities, no offset switch, sizes 10 and 20
    in.d[6] = 1;
    in.d[7] = 2;
    in.d[9] = 3;
    in.d[10] = 5;
    in.d[11] = 1;
    in.d[12] = 1;
    in.d[13] = 7;
    in.d[14] = 8;
    in.d[16] = 50;
    in.d[17] = 200;
    in.d[18] = 4;
    in.d[19] = 6;
    in.d[20] = 2;
    in.d[21] = 3;
    return in;
}

void expectProjection(const DepthInputs& in, DepthProjection expected, const char* what) {
    DepthProjection out = projectDepth(in);
    EXPECT_EQ(out.x, expected.x) << what;
    EXPECT_EQ(out.y, expected.y) << what;
    EXPECT_EQ(out.scaleX, expected.scaleX) << what;
    EXPECT_EQ(out.scaleY, expected.scaleY) << what;
}

TEST(DepthProjection, NeutralInputsGiveTheOriginAndFullScale) {
    DepthInputs in;
    in.d[16] = in.d[17] = 100;
    expectProjection(in, {0, 0, 100, 100}, "all zero");
}

TEST(DepthProjection, Cases) {
    // bx = 10 * 0.5 + 1 * 2 + (1 - 3 - 0) = 5 and by = 20 * 0.5 + 1 * 3 + (2 - 5 - 0) = 10 throughout.
    DepthInputs in = baseInputs();
    // x = 5 + 3 + (7 * 2 - 4) + (100 - 50) * 4 / 100, y = 10 + 5 + (8 * 3 - 6) + (100 - 200) * 6 / 100.
    expectProjection(in, {20, 27, 50, 200}, "case B");

    in.d[22] = 1, in.d[23] = 2, in.d[25] = 3, in.d[26] = 4;
    expectProjection(in, {20, 27, 50, 200}, "case B ignores the offsets");
    in.i[4] = 1;
    // x = 5 + 3 + ((7 + 1) * 2 - 4 - 3) + 2, y = 10 + 5 + ((8 + 2) * 3 - 6 - 4) - 6.
    expectProjection(in, {19, 29, 50, 200}, "case C");
    in.d[24] = -100;  // case C takes its second factor from D[24]: k2 = 2
    expectProjection(in, {5 + 3 + 9 * 2 + 4, 10 + 5 + 20 * 2 - 12, 100, 400}, "case C with k2 = 2");
    in.i[4] = 0;
    expectProjection(in, {20, 27, 50, 200}, "case B reads D[15], not D[24]");

    in.i[2] = in.i[1];
    expectProjection(in, {5 + 2, 10 - 6, 50, 200}, "case A");

    in.i[7] = 1;
    in.d[27] = 300;
    // x = 7 - 4 * 50 / 100, y = 8 - 6 * 200 / 100: the depth values do not matter.
    expectProjection(in, {5, -4, 50, 200}, "fixed case");
}

TEST(DepthProjection, DepthActsThroughPowersOfTwo) {
    DepthInputs in;
    in.d[6] = 10;  // bx = 10 * k1
    in.d[16] = in.d[17] = 100;
    in.d[27] = 100;
    expectProjection(in, {20, 0, 200, 200}, "reference depth +100 doubles k1 and k2");
    in.d[27] = 0;
    in.d[8] = 100;
    expectProjection(in, {5, 0, 100, 100}, "depth +100 halves k1 only");
    in.d[8] = 0;
    in.d[5] = 50;
    in.d[30] = 50;
    expectProjection(in, {20, 0, 200, 200}, "the shift D[5] + D[30] acts like the reference depth");
    in.d[5] = -150;
    in.d[30] = 0;
    in.d[15] = -50;  // k2 = 2^((0 + 50 - 150) / 100) = 1/2, k1 = 2^(-1.5)
    DepthProjection out = projectDepth(in);
    EXPECT_EQ(out.scaleX, 50);
    EXPECT_EQ(out.x, 10 * 0x1.6a09e667f3bcdp-2);  // 2^-1.5, correctly rounded
}

TEST(DepthProjection, NonFiniteInputsStayContained) {
    DepthInputs in;
    in.d[16] = in.d[17] = 100;
    in.d[27] = 1e6;  // far beyond the largest double power
    DepthProjection out = projectDepth(in);
    EXPECT_EQ(out.scaleX, HUGE_VAL);
    in.d[27] = -1e6;
    out = projectDepth(in);
    EXPECT_EQ(out.scaleX, 0.0);
    in.d[27] = std::nan("");
    EXPECT_TRUE(std::isnan(projectDepth(in).scaleY));
}

class DepthProjectionCommand : public test::CommandFixture {
  protected:
    // I all zero; D of `count` elements, zero but for D[16] = D[17] = 100 and D[6] = 10 (so x = 10).
    void arrays(std::uint32_t doubleCount) {
        ints(1000, {0, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_TRUE(vars.defineDouble(1001, 1, Dimensions{doubleCount}, 0.0));
        for (std::int64_t e : {16, 17}) vars.storeDouble(1001, e, 100.0);
        vars.storeDouble(1001, 6, 10.0);
    }
};

TEST_F(DepthProjectionCommand, ResultsGoOnlyToElementsTheArrayHas) {
    struct Case {
        std::uint32_t count;
        std::vector<double> tail;  // D[31..] afterwards
    };
    const Case cases[] = {
        {31, {}},
        {32, {10}},
        {33, {10, 0}},  // x and y only
        {35, {10, 0, 100, 100}},
        {40, {10, 0, 100, 100, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        arrays(c.count);
        EXPECT_EQ(runDepthProjection(vars, 1000, 1001), 0);
        std::vector<double> d = doublesOf(1001);
        EXPECT_EQ(std::vector<double>(d.begin() + std::min<std::size_t>(31, d.size()), d.end()), c.tail)
            << c.count;
    }
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(DepthProjectionCommand, ArraysOfOtherShapesAndKinds) {
    // A short I reads 0 beyond its end. I[1] != I[2] selects case B, which adds D[9] back to x: 10 - 3 + 3
    // (case A would give 7).
    arrays(35);
    ints(1000, {0, 1, 2});
    vars.storeDouble(1001, 9, 3.0);
    EXPECT_EQ(runDepthProjection(vars, 1000, 1001), 0);
    EXPECT_EQ(doublesOf(1001)[31], 10.0);

    // I given as doubles is read through the integer reader (truncated): I[7] = 1.9 selects the fixed case.
    doubles(1002, {0, 0, 0, 0, 0, 0, 0, 1.9});
    arrays(35);
    vars.storeDouble(1001, 13, 5.0);
    EXPECT_EQ(runDepthProjection(vars, 1002, 1001), 0);
    EXPECT_EQ(doublesOf(1001)[31], 5.0);

    // An integer D takes the results truncated.
    ASSERT_TRUE(vars.defineInteger(1003, 1, Dimensions{35}, 0));
    vars.storeInteger(1003, 16, 100);
    vars.storeInteger(1003, 17, 100);
    vars.storeInteger(1003, 27, 50);  // k2 = 2^0.5
    EXPECT_EQ(runDepthProjection(vars, 1000, 1003), 0);
    EXPECT_EQ(intsOf(1003)[33], 141);

    // Undefined arrays read as zeros; with an undefined D nothing is stored.
    EXPECT_EQ(runDepthProjection(vars, 1004, 1005), 0);
    EXPECT_EQ(vars.find(1005)->kind, ValueKind::Undefined);
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(DepthProjectionCommand, ATextArrayReportsEachResultItHasAnElementFor) {
    ints(1000, {0});
    ASSERT_TRUE(vars.defineText(1001, 1, Dimensions{33}, "t"));
    EXPECT_EQ(runDepthProjection(vars, 1000, 1001), 0);  // the command goes on
    EXPECT_EQ(errors.codes(), (std::vector<int>{101140, 101140}));
    EXPECT_TRUE(errors.errors[0].stop);
    ASSERT_TRUE(vars.defineText(1001, 1, Dimensions{100}, "t"));
    errors.clear();
    EXPECT_EQ(runDepthProjection(vars, 1000, 1001), 0);
    EXPECT_EQ(errors.codes().size(), 4u);
}

}  // namespace
}  // namespace qalen::commands
