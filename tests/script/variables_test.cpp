/*
 * Tests the Variables store directly. It covers element counting for shapes, slot creation,
 * kind-checked defining, storing and reading with number conversions, elements outside a variable,
 * the result helpers, one-dimensional resizing, and system variables served through the system
 * table, including readers, writers, pending entries and indirect references. Each error is
 * checked through the codes that RecordingErrors collects, and the fixture creates slots up to
 * 1099 before each test.
 */
#include "script/variables.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "script/result_store.hpp"
#include "script/script_test_support.hpp"

namespace qalen {
namespace {

// This value is both what a NaN becomes in an integer variable and an element index far outside
// any variable.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(VariableShape, CountsElements) {
    using S = ShapeCount::Status;
    struct Case {
        std::uint8_t dimCount;
        Dimensions dims;
        S status;
        std::int64_t count;
    };
    const std::uint32_t big = 0xFFFFFFFF;
    // A zero dimension makes the shape Empty even next to sizes whose product would overflow, as
    // {big, big, 0} shows. Products over 4,000,000 are TooMany, for example 2000 * 2001 =
    // 4,002,000, and eight maximal sizes also end as TooMany. Each failure reports a count of 0.
    const Case cases[] = {
        {0, {}, S::Ok, 1},
        {1, {1}, S::Ok, 1},
        {2, {3, 4}, S::Ok, 12},
        {2, {4000000, 1}, S::Ok, 4000000},
        {8, {2, 2, 2, 2, 2, 2, 2, 2}, S::Ok, 256},
        {1, {0}, S::Empty, 0},
        {3, {big, big, 0}, S::Empty, 0},
        {1, {4000001}, S::TooMany, 0},
        {2, {2000, 2001}, S::TooMany, 0},
        {8, {big, big, big, big, big, big, big, big}, S::TooMany, 0},
    };
    for (const Case& c : cases) {
        ShapeCount r = countElements(c.dimCount, c.dims);
        // The dimension count and first size identify the failing case.
        EXPECT_EQ(r.status, c.status) << int(c.dimCount) << " " << c.dims[0];
        EXPECT_EQ(r.elementCount, c.count) << int(c.dimCount) << " " << c.dims[0];
    }
}

class VariablesTest : public ::testing::Test {
  protected:
    void SetUp() override { vars.createSlots(1099); }
    test::RecordingErrors errors;
    Variables vars{errors};
};

TEST_F(VariablesTest, SlotsCoverTheSystemVariablesAndStopAtSixteenBits) {
    Variables few(errors);
    few.createSlots(10);
    // Asking for 10 still gives 1000 slots, the numbers below the user variables.
    EXPECT_EQ(few.slotCount(), 1000u);
    few.createSlots(0xFFFFFFFF);
    // The count is capped at 65536, the range of 16-bit numbers.
    EXPECT_EQ(few.slotCount(), 65536u);
    // createSlots(1099) makes 1100 slots, numbered 0 through 1099.
    EXPECT_EQ(vars.slotCount(), 1100u);
    EXPECT_NE(vars.find(1099), nullptr);
    EXPECT_EQ(vars.find(1100), nullptr);
    EXPECT_EQ(vars.find(1000)->kind, ValueKind::Undefined);
}

TEST_F(VariablesTest, DefiningFillsEveryElementAndReplacesTheOldShape) {
    ASSERT_TRUE(vars.defineInteger(1000, 2, Dimensions{3, 4}, 7));
    // The reference is read again after later defines, which relies on the record staying at the
    // same address.
    const VariableRecord& r = *vars.find(1000);
    EXPECT_EQ(r.elementCount, 12);
    EXPECT_EQ(vars.readInteger(1000, 11), 7);
    // Element 9 is changed so that the redefinition can be seen to discard old values.
    vars.storeInteger(1000, 9, 1);
    ASSERT_TRUE(vars.defineInteger(1000, 1, Dimensions{5}, 2));
    EXPECT_EQ(r.elementCount, 5);
    EXPECT_EQ(r.dimCount, 1);
    // A dimension the new shape no longer uses reads 0.
    EXPECT_EQ(r.dims[1], 0u);
    for (int e = 0; e < 5; ++e) EXPECT_EQ(vars.readInteger(1000, e), 2);
    ASSERT_TRUE(vars.setAllText(1000, "hi"));  // SetAll keeps the shape and may change the kind
    EXPECT_EQ(r.kind, ValueKind::Text);
    EXPECT_EQ(r.elementCount, 5);
    EXPECT_EQ(vars.readText(1000, 4), "hi");
    ASSERT_TRUE(vars.defineDouble(1001, 0, Dimensions{}, 1.5));
    EXPECT_EQ(vars.find(1001)->elementCount, 1);
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(VariablesTest, ElementLimitsAreErrorsThatLeaveTheVariableAlone) {
    ASSERT_TRUE(vars.defineInteger(1000, 1, Dimensions{3}, 4));
    EXPECT_FALSE(vars.defineInteger(1000, 1, Dimensions{4000001}, 0));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].code, 101100);
    // The error's first argument is the element limit itself.
    EXPECT_EQ(std::get<std::int64_t>(errors.errors[0].args.at(0)), 4000000);
    EXPECT_TRUE(errors.errors[0].stop);
    EXPECT_FALSE(vars.defineText(1000, 2, Dimensions{5, 0}, "x"));
    EXPECT_EQ(errors.codes(), (std::vector<int>{101100, 101110}));
    const VariableRecord& r = *vars.find(1000);
    EXPECT_EQ(r.kind, ValueKind::Integer);
    EXPECT_EQ(r.elementCount, 3);
    EXPECT_EQ(vars.readInteger(1000, 2), 4);
    // Exactly 4,000,000 elements is accepted.
    EXPECT_TRUE(vars.defineInteger(1001, 1, Dimensions{4000000}, 0));
}

TEST_F(VariablesTest, StoresFollowTheKindOfTheVariable) {
    vars.defineInteger(1000, 1, Dimensions{2}, 0);
    vars.defineDouble(1001, 1, Dimensions{2}, 0.0);
    vars.defineText(1002, 1, Dimensions{2}, "");
    // Doubles truncate toward zero in integer variables (-2.9 gives -2), and NaN becomes the
    // minimum.
    EXPECT_TRUE(vars.storeDouble(1000, 0, -2.9));
    EXPECT_EQ(vars.readInteger(1000, 0), -2);
    EXPECT_TRUE(vars.storeDouble(1000, 1, std::nan("")));
    EXPECT_EQ(vars.readInteger(1000, 1), kMin);
    EXPECT_TRUE(vars.storeInteger(1001, 1, 3));
    EXPECT_EQ(vars.readDouble(1001, 1), 3.0);
    EXPECT_EQ(vars.readInteger(1001, 1), 3);
    EXPECT_TRUE(vars.storeText(1002, 1, std::string_view("a\0b", 3)));  // texts end at a NUL
    EXPECT_EQ(vars.readText(1002, 1), "a");
    EXPECT_TRUE(errors.errors.empty());
    // Mixing text with numbers fails with 101140, while integer and double convert into each
    // other.
    EXPECT_FALSE(vars.storeInteger(1002, 0, 1));
    EXPECT_FALSE(vars.storeDouble(1002, 0, 1.0));
    EXPECT_FALSE(vars.storeText(1000, 0, "1"));
    EXPECT_FALSE(vars.storeText(1001, 0, "1"));
    EXPECT_EQ(errors.codes(), (std::vector<int>{101140, 101140, 101140, 101140}));
    // Elements outside the variable take nothing and read as 0 or empty.
    errors.clear();
    // Indices -1, 2 (equal to the count) and the minimum are all outside. Stores there succeed
    // with no effect and no error, and reads give 0 or empty.
    for (std::int64_t e : {std::int64_t{-1}, std::int64_t{2}, kMin}) {
        EXPECT_TRUE(vars.storeInteger(1000, e, 9));
        EXPECT_TRUE(vars.storeText(1002, e, "x"));
        EXPECT_EQ(vars.readInteger(1000, e), 0);
        EXPECT_EQ(vars.readDouble(1001, e), 0.0);
        EXPECT_EQ(vars.readText(1002, e), "");
    }
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(VariablesTest, ResultStoringAndClearing) {
    vars.defineInteger(1000, 0, Dimensions{}, 5);
    vars.defineDouble(1001, 0, Dimensions{}, 5.5);
    vars.defineText(1002, 0, Dimensions{}, "text");
    const VariableRef i{1000}, d{1001}, t{1002};
    // The result helpers convert the same way as stores, so 7.9 becomes 7, and clearResult empties
    // each variable according to its kind.
    EXPECT_TRUE(storeDoubleResult(vars, i, 7.9));
    EXPECT_EQ(vars.readInteger(1000, 0), 7);
    EXPECT_TRUE(storeIntegerResult(vars, d, 2));
    EXPECT_EQ(vars.readDouble(1001, 0), 2.0);
    EXPECT_TRUE(storeTextResult(vars, t, "new"));
    EXPECT_EQ(vars.readText(1002, 0), "new");
    for (const VariableRef& r : {i, d, t}) EXPECT_TRUE(clearResult(vars, r));
    EXPECT_EQ(vars.readInteger(1000, 0), 0);
    EXPECT_EQ(vars.readDouble(1001, 0), 0.0);
    EXPECT_EQ(vars.readText(1002, 0), "");
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_FALSE(storeTextResult(vars, i, "x"));
    EXPECT_FALSE(storeIntegerResult(vars, t, 1));
    EXPECT_EQ(errors.codes(), (std::vector<int>{101140, 101140}));
}

TEST_F(VariablesTest, ResizingAOneDimensionalArray) {
    vars.defineInteger(1000, 1, Dimensions{3}, 0);
    for (int e = 0; e < 3; ++e) vars.storeInteger(1000, e, e + 1);
    // Growing keeps the existing values and pads with 0 for integers or an empty string for texts.
    // Shrinking drops elements from the end, and dims[0] follows the new size.
    ASSERT_TRUE(vars.resizeOneDimensional(1000, 5));
    const VariableRecord& r = *vars.find(1000);
    EXPECT_EQ(r.elementCount, 5);
    EXPECT_EQ(r.dims[0], 5u);
    EXPECT_EQ(r.integers, (std::vector<std::int64_t>{1, 2, 3, 0, 0}));
    ASSERT_TRUE(vars.resizeOneDimensional(1000, 2));
    EXPECT_EQ(r.integers, (std::vector<std::int64_t>{1, 2}));
    vars.defineText(1001, 1, Dimensions{1}, "a");
    ASSERT_TRUE(vars.resizeOneDimensional(1001, 3));
    EXPECT_EQ(vars.find(1001)->texts, (std::vector<std::string>{"a", "", ""}));
    EXPECT_TRUE(errors.errors.empty());
    // A size of 0 fails with 101110 and 4000001 with 101100; the variable keeps 2 elements.
    EXPECT_FALSE(vars.resizeOneDimensional(1000, 0));
    EXPECT_FALSE(vars.resizeOneDimensional(1000, 4000001));
    EXPECT_EQ(errors.codes(), (std::vector<int>{101110, 101100}));
    EXPECT_EQ(r.elementCount, 2);
    errors.clear();
    vars.defineInteger(1002, 2, Dimensions{2, 2}, 0);
    // Neither the two-dimensional case nor the undefined one reports anything here.
    EXPECT_FALSE(vars.resizeOneDimensional(1002, 8));  // not one-dimensional: the caller's message
    EXPECT_FALSE(vars.resizeOneDimensional(1003, 8));  // undefined
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(VariablesTest, SystemVariablesReadAndWriteThroughTheTable) {
    std::int64_t dropped = 4;
    std::string buffer = "message";
    // The reader receives the element index. The writer receives the index and the value and
    // replaces what the variable shows.
    vars.system().defineInteger(
        15, [&](std::int64_t) { return dropped; }, [&](std::int64_t, std::int64_t v) { dropped = v; });
    vars.system().defineText(
        122, [&](std::int64_t, std::string& out) { out = buffer; },
        [&](std::int64_t, std::string_view v) { buffer = v; });
    // With only a reader, a store succeeds but the next read still computes 555.
    vars.system().defineInteger(108, [](std::int64_t) -> std::int64_t { return 555; });
    vars.defineInteger(15, 0, Dimensions{}, 0);
    vars.defineText(122, 0, Dimensions{}, "");
    vars.defineInteger(108, 0, Dimensions{}, 0);
    EXPECT_EQ(vars.readInteger(15, 0), 4);
    EXPECT_TRUE(vars.storeInteger(15, 0, 9));
    EXPECT_EQ(dropped, 9);
    EXPECT_TRUE(vars.storeText(122, 0, "other"));
    EXPECT_EQ(buffer, "other");
    // A read-only system variable keeps computing its value; a store goes into its own slot only.
    EXPECT_TRUE(vars.storeInteger(108, 0, 1));
    EXPECT_EQ(vars.readInteger(108, 0), 555);
    // Reading a text system variable also leaves the text in its own element.
    EXPECT_EQ(vars.readText(122, 0), "other");
    EXPECT_EQ(vars.find(122)->texts[0], "other");
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(VariablesTest, PendingSystemVariablesAreNoticed) {
    std::vector<std::pair<std::uint32_t, std::string>> notices;
    vars.system().setUnavailableNotice(
        [&](std::uint32_t n, std::string_view owner) { notices.emplace_back(n, std::string(owner)); });
    // A pending entry reads 0 and calls the notice with its number and owner name.
    vars.system().definePending(140, "input");
    EXPECT_EQ(vars.readInteger(140, 0), 0);
    EXPECT_EQ(vars.readInteger(141, 0), 0);  // no entry at all: 0 without a notice
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, 140u);
    EXPECT_EQ(notices[0].second, "input");
    // Defining the entry ends its pending state, and reads then use the new reader.
    vars.system().defineInteger(140, [](std::int64_t) -> std::int64_t { return 3; });
    EXPECT_FALSE(vars.system().isPending(140));
    EXPECT_EQ(vars.readInteger(140, 0), 3);
}

TEST_F(VariablesTest, IndirectSystemVariablesWriteThroughTheirReference) {
    vars.defineInteger(1000, 1, Dimensions{2}, 0);
    vars.defineDouble(1001, 0, Dimensions{}, 0.0);
    vars.defineText(1002, 0, Dimensions{}, "");
    // makeReference packs a variable number and element into the index argument of the indirect
    // variables.
    EXPECT_TRUE(vars.storeInteger(kIndirectInteger, makeReference(1000, 1), 6));
    EXPECT_EQ(vars.readInteger(1000, 1), 6);
    EXPECT_EQ(vars.readInteger(kIndirectInteger, makeReference(1000, 1)), 6);
    EXPECT_TRUE(vars.storeDouble(kIndirectDouble, makeReference(1001, 0), 0.5));
    EXPECT_EQ(vars.readDouble(1001, 0), 0.5);
    EXPECT_TRUE(vars.storeText(kIndirectText, makeReference(1002, 0), "via"));
    EXPECT_EQ(vars.readText(kIndirectText, makeReference(1002, 0)), "via");
    // The kind read through the reference is 3 for a text variable.
    EXPECT_EQ(vars.readInteger(kIndirectKind, makeReference(1002, 0)), 3);
    EXPECT_TRUE(errors.errors.empty());
    // A mismatched kind and a system variable target give 108230. A store into the kind variable
    // gives 101150, and number 5000, past the 1100 slots, gives 108010.
    EXPECT_FALSE(vars.storeInteger(kIndirectInteger, makeReference(1001, 0), 1));  // 50 writes integers only
    EXPECT_FALSE(vars.storeText(kIndirectText, makeReference(1000, 0), "x"));
    EXPECT_FALSE(vars.storeInteger(kIndirectInteger, makeReference(10, 0), 1));  // never a system variable
    EXPECT_FALSE(vars.storeInteger(kIndirectKind, makeReference(1000, 0), 1));
    EXPECT_FALSE(vars.storeInteger(kIndirectInteger, makeReference(5000, 0), 1));
    EXPECT_EQ(errors.codes(), (std::vector<int>{108230, 108230, 108230, 101150, 108010}));
}

}  // namespace
}  // namespace qalen
