/*
 * Tests the element helpers of array utility on spans of integers, doubles and texts.
 * insertElement moves the elements from the index one place toward the end, drops the last one and
 * writes a default value at the index. deleteElement moves the later elements down and writes a
 * default value into the last slot. For both, an index at or past the end touches only the last
 * slot, and a negative index changes nothing. findFirstEqual and findSmallestText bound their
 * ranges to the elements there are, and resetClassMasks turns a predicate over argument ids into
 * one bit mask per value kind.
 */
#include "script/commands/array_utility.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "script/commands/variable_utility_arguments.hpp"

namespace qalen::commands {
namespace {

// The ends of the int64 range check that the clamping to the span size and the refusal of negative
// indexes hold even for the most extreme indexes.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Each case is an index and the whole array expected after the operation is applied to {1, 2, 3}.
struct ElementCase {
    std::int64_t index;
    std::vector<std::int64_t> expected;
};

TEST(ArrayUtility, InsertElement) {
    // Insert at 1 on {1, 2, 3} moves 2 into slot 2, drops 3 and writes 0 at slot 1, giving {1, 0,
    // 2}. Index 3 or kMax is past the end, so only the last slot becomes 0. Indexes -1 and kMin
    // leave the array as it was.
    const ElementCase cases[] = {
        {0, {0, 1, 2}},    {1, {1, 0, 2}},  {2, {1, 2, 0}},    {3, {1, 2, 0}},
        {kMax, {1, 2, 0}}, {-1, {1, 2, 3}}, {kMin, {1, 2, 3}},
    };
    for (const ElementCase& c : cases) {
        std::vector<std::int64_t> values{1, 2, 3};
        insertElement(std::span(values), c.index);
        EXPECT_EQ(values, c.expected) << c.index;
    }
    // With a single element, the insert drops the only value and leaves just the default.
    std::vector<std::int64_t> single{5};
    insertElement(std::span(single), 0);
    EXPECT_EQ(single, std::vector<std::int64_t>{0});
    std::vector<std::int64_t> none;
    insertElement(std::span(none), 0);  // nothing to touch
}

TEST(ArrayUtility, DeleteElement) {
    // Delete at 0 moves 2 and 3 down and zeroes the freed last slot, giving {2, 3, 0}. An index of
    // 5 or kMax zeroes only the last slot, and negative indexes change nothing.
    const ElementCase cases[] = {
        {0, {2, 3, 0}},    {1, {1, 3, 0}},  {2, {1, 2, 0}},    {5, {1, 2, 0}},
        {kMax, {1, 2, 0}}, {-1, {1, 2, 3}}, {kMin, {1, 2, 3}},
    };
    for (const ElementCase& c : cases) {
        std::vector<std::int64_t> values{1, 2, 3};
        deleteElement(std::span(values), c.index);
        EXPECT_EQ(values, c.expected) << c.index;
    }
    std::vector<double> none;
    deleteElement(std::span(none), 0);
}

TEST(ArrayUtility, TextAndDoubleElementsMoveWhole) {
    const std::string longText(100, 'x');  // held on the heap: moved, never cut
    std::vector<std::string> texts{"a", longText, "c"};
    // "c" is dropped, the long text moves from slot 1 to slot 2, and slot 1 becomes empty text.
    insertElement(std::span(texts), 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "", longText}));
    // Deleting slot 0 moves the empty text and the long text down, and the freed last slot becomes
    // empty again.
    deleteElement(std::span(texts), 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"", longText, ""}));

    std::vector<double> doubles{1.5, 2.5, 3.5};
    // For doubles, the freed slot takes 0.0.
    deleteElement(std::span(doubles), 0);
    EXPECT_EQ(doubles, (std::vector<double>{2.5, 3.5, 0.0}));
}

TEST(ArrayUtility, FindFirstEqual) {
    const std::vector<std::int64_t> values{4, 7, 4};
    struct Case {
        std::int64_t limit, start, value, expected;
    };
    // Each case is limit, start, value and expected. The search runs from start, raised to 0 when
    // negative, up to the smaller of limit and the element count. It returns the first matching
    // index, or -1.
    const Case cases[] = {
        {3, 1, 4, 2},     {3, 3, 4, -1},  // start at the size: none
        {3, 0, 4, 0},     {3, -5, 7, 1},  // a negative start searches from the first element
        {3, kMin, 4, 0},  {3, kMax, 4, -1},
        {3, 0, 9, -1},    {1, 0, 7, -1},  // only the first dimension is searched
        {kMax, 0, 9, -1},                 // a limit beyond the elements is bounded
        {0, 0, 4, -1},                    // no dimensions
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findFirstEqual(std::span<const std::int64_t>(values), c.limit, c.start, c.value),
                  c.expected)
            << c.limit << " " << c.start << " " << c.value;
    }

    // Doubles compare with ==. NaN never equals itself, so that search gives -1, and 0.0 equals
    // -0.0, so the second search finds index 1.
    const std::vector<double> doubles{std::nan(""), -0.0, 2.0};
    EXPECT_EQ(findFirstEqual(std::span<const double>(doubles), 3, 0, std::nan("")), -1);
    EXPECT_EQ(findFirstEqual(std::span<const double>(doubles), 3, 0, 0.0), 1);

    // Texts match only as a whole and with the same case: "a" does not match "ab" or "A".
    const std::vector<std::string> texts{"ab", "a", "A"};
    EXPECT_EQ(findFirstEqual(std::span<const std::string>(texts), 3, 0, std::string_view("a")), 1);
    EXPECT_EQ(findFirstEqual(std::span<const std::string>(texts), 3, 0, std::string_view("B")), -1);
}

TEST(ArrayUtility, FindSmallestText) {
    struct Case {
        std::vector<std::string> texts;
        std::int64_t start, end, expected;
    };
    // Start and end are inclusive and are clamped to the elements there are. The result is the
    // index of the smallest text in the range, the earliest one on a tie, or -1 when the clamped
    // range is empty. Bytes compare as unsigned, and a prefix sorts first.
    const Case cases[] = {
        {{"b", "a", "a"}, 0, 2, 1},  // the earliest of equal texts
        {{"b", "a", "a"}, 2, 2, 2},
        {{"\x82\xA0", "a"}, 0, 1, 1},  // unsigned bytes: 0x61 < 0x82
        {{"ab", "a"}, 0, 1, 1},        // a prefix is smaller
        {{"", "a"}, 0, 1, 0},
        {{"c", "b", "a"}, 0, 1, 1},
        {{"c", "b", "a"}, -4, kMax, 2},  // bounded to the elements there are
        {{"c", "b", "a"}, 2, 1, -1},     // empty range
        {{"c", "b", "a"}, kMax, kMax, -1},
        {{"c", "b", "a"}, kMin, kMin, -1},
        {{}, 0, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findSmallestText(c.texts, c.start, c.end), c.expected) << c.start << ".." << c.end;
    }
}

TEST(ArrayUtility, ResetMasks) {
    // The predicate says which argument ids are present. The second call marks every id from 17 to
    // 28, and the union of the three masks must then cover all four bits.
    ResetClassMasks masks =
        resetClassMasks([](std::uint8_t id) { return id == 17 || id == 22 || id == 28 || id == 16; });
    EXPECT_EQ(masks.integers, 0b0001);
    EXPECT_EQ(masks.doubles, 0b0010);
    EXPECT_EQ(masks.texts, 0b1000);
    masks = resetClassMasks([](std::uint8_t id) { return id >= 17 && id <= 28; });
    EXPECT_EQ(masks.integers | masks.doubles | masks.texts, 0b1111);
}

}  // namespace
}  // namespace qalen::commands
