/*
 * Checks how the variable-information command answers questions about a source variable and stores
 * the answer into a target variable. Each test builds variables through the command fixture and
 * fills in a VariableInformationRequest. It calls runVariableInformation and reads the answer back
 * from integer 1090, which SetUp preloads with -5 so that a case that must not store can be told
 * apart. Questions, the value search, the smallest-text search and the first-character code are
 * covered, along with their error codes and how the answer is converted to the target's kind.
 */
#include "script/commands/variable_information.hpp"

#include <gtest/gtest.h>

#include <set>

#include "script/assembled_script_fixture.hpp"

namespace qalen::commands {
namespace {

using test::cp;

class VariableInformationTest : public test::CommandFixture {
  protected:
    // Target 1090 starts at -5, a value no successful case answers, so an unchanged target shows
    // that nothing was stored.
    void SetUp() override {
        CommandFixture::SetUp();
        ints(1090, {-5});  // the target
    }
    // Every request built here reads element 0 of the source and writes element 0 of 1090; callers
    // override the element where a case needs it.
    static VariableInformationRequest ask(std::uint32_t source, std::uint8_t question) {
        VariableInformationRequest r;
        r.source = {source};
        r.target = {1090};
        r.question = question;
        return r;
    }
    std::int64_t answer() { return vars.readInteger(1090, 0); }
};

TEST_F(VariableInformationTest, QuestionsAboutTheVariable) {
    ints(1000, {1, 2});
    doubles(1001, {1.5});
    // Text 1002 has dimensions 3, 4 and 2, so the size questions can tell each dimension apart.
    ASSERT_TRUE(vars.defineText(1002, 3, Dimensions{3, 4, 2}, ""));
    vars.storeText(1002, 0, cp("aあb"));
    vars.storeText(1002, 1, cp("あ"));
    struct Case {
        std::uint32_t number;
        std::int64_t element;
        std::uint8_t question;
        std::int64_t expected;
    };
    // Question 2 answers the kind (1 integer, 2 double, 3 text, 0 undefined), 4 the dimension
    // count, 5 to 8 the dimension sizes in order (0 past the last one), 13 the character count of
    // one element and 3 the kind of its first byte. In "aあb" the two-byte character counts once,
    // giving 3, and element 99 of a 24-element variable answers 0 rather than failing.
    const Case cases[] = {
        {1000, 0, 2, 1},   {1001, 0, 2, 2},  {1002, 0, 2, 3},  {1003, 0, 2, 0},  // kinds; 1003 undefined
        {1000, 0, 4, 1},   {1002, 0, 4, 3},  {1003, 0, 4, 0},                    // dimension counts
        {1002, 0, 5, 3},   {1002, 0, 6, 4},  {1002, 0, 7, 2},  {1002, 0, 8, 0},  // sizes
        {1002, 0, 12, 0},  {1000, 0, 5, 2},                                      //
        {1002, 0, 13, 3},  {1002, 1, 13, 1}, {1002, 2, 13, 0},                   // characters
        {1002, 99, 13, 0},                                                       // an element outside
        {1002, 0, 3, 1},   {1002, 1, 3, 2},                                      // first-byte kinds
    };
    for (const Case& c : cases) {
        VariableInformationRequest r = ask(c.number, c.question);
        r.source.element = c.element;
        EXPECT_EQ(runVariableInformation(r, vars), 0);
        EXPECT_EQ(answer(), c.expected) << c.number << " [" << c.element << "] question " << int(c.question);
    }
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(VariableInformationTest, QuestionErrors) {
    ints(1000, {1});
    texts(1001, {""});
    // Counting characters needs a text variable, and the first-byte question needs a non-empty
    // text. The second error carries the request's command name and argument name as its
    // arguments, in that order.
    VariableInformationRequest r = ask(1000, information_id::kCharacterCount);
    EXPECT_EQ(runVariableInformation(r, vars), -1);
    r = ask(1001, information_id::kFirstByteKind);
    r.commandName = "VarInfo";
    r.firstByteArgumentName = "mbcheck";
    EXPECT_EQ(runVariableInformation(r, vars), -1);
    ASSERT_EQ(errors.codes(), (std::vector<int>{108220, 101450}));
    EXPECT_EQ(errors.errors[1].args, (std::vector<ErrorArg>{std::string("VarInfo"), std::string("mbcheck")}));
    EXPECT_TRUE(errors.errors[0].stop && errors.errors[1].stop);
    // Both failures stop the command before storing, so the target keeps its -5.
    EXPECT_EQ(answer(), -5);
}

TEST_F(VariableInformationTest, TheFirstPresentQuestionWins) {
    std::set<std::uint8_t> present{0, 1, 7, 9, 13, 14, 15, 16};
    // Only ids 2 to 13 are questions: 0, 1 and 14 upward are ignored, and the lowest present
    // question wins, so 7 beats 9 and 13.
    EXPECT_EQ(firstPresentQuestion([&](std::uint8_t id) { return present.count(id) != 0; }), 7);
    EXPECT_EQ(firstPresentQuestion([](std::uint8_t id) { return id == 0 || id == 1 || id >= 14; }),
              std::nullopt);
    EXPECT_EQ(firstPresentQuestion([](std::uint8_t id) { return id >= 2; }), 2);
}

TEST_F(VariableInformationTest, ValueSearch) {
    ints(1000, {4, 7, 4});
    doubles(1001, {0.5, 3.0});
    texts(1002, {"ab", "a", "a"});
    ASSERT_TRUE(
        vars.defineInteger(1003, 2, Dimensions{2, 3}, 9));  // only the first two elements are searched
    vars.storeInteger(1003, 4, 1);
    struct Case {
        std::uint32_t number;
        std::int64_t start;
        std::int64_t expected;
    };
    // The answer is the first matching index at or after start, or -1. For 1000 = {4,7,4}, start 1
    // finds index 2 and start 3 finds nothing. A negative start is clamped to 0. Texts must match
    // byte for byte, so "a" skips "ab" at index 0.
    const Case cases[] = {
        {1000, 1, 2},
        {1000, 3, -1},
        {1000, 0, 0},
        {1000, -3, 0},
        {1000, std::numeric_limits<std::int64_t>::max(), -1},
        {1001, 0, 1},  // the integer value 3 as a double
        {1002, 0, 1},
        {1002, 2, 2},   // byte-wise equality
        {1003, 0, -1},  // 1 sits at element 4, beyond the first dimension
        {1004, 0, 0},   // an undefined variable answers 0
    };
    for (const Case& c : cases) {
        VariableInformationRequest r;
        r.source = {c.number};
        r.target = {1090};
        r.findValue = true;
        // Only 1003 is searched for 1; every other integer case looks for 4.
        r.integerValue = c.number == 1003 ? 1 : 4;
        r.doubleValue = 3.0;
        r.textValue = "a";
        r.start = c.start;
        EXPECT_EQ(runVariableInformation(r, vars), 0);
        EXPECT_EQ(answer(), c.expected) << c.number << " from " << c.start;
    }
}

TEST_F(VariableInformationTest, SmallestTextAndFirstCharacter) {
    texts(1000, {"b", "a", "a"});
    ints(1001, {1, 2});
    texts(1002, {cp("あい"), "", "A"});
    struct Case {
        std::uint32_t number;
        std::int64_t element, start;
        std::optional<std::int64_t> end;
        bool smallest, firstCode;
        std::int64_t expected;
    };
    // The range runs from start to end inclusive, and without an end it runs to the last element.
    // The first index holding the smallest text wins, so {"b","a","a"} answers 1 from 0 and
    // answers 2 from start 2. An end of 0 limits the range to element 0, and start -7 with end 99
    // is clamped to the three elements.
    const Case cases[] = {
        {1000, 0, 0, {}, true, false, 1},
        {1000, 0, 2, {}, true, false, 2},
        {1000, 0, 0, 0, true, false, 0},
        {1000, 0, 2, 1, true, false, -1},   // start after end
        {1000, 0, -7, 99, true, false, 1},  // bounded to the elements
        {1001, 0, 0, {}, true, false, -5},  // not a text variable: nothing stored
        {1002, 0, 0, {}, false, true, 0x82A0},
        {1002, 1, 0, {}, false, true, 0},
        {1002, 2, 0, {}, false, true, 0x41},
        {1002, 0, 0, {}, true, true, 0x82A0},  // both present: the later one is what stays
    };
    for (const Case& c : cases) {
        // The target is reset in every pass, because the non-text case expects -5 to survive from
        // before.
        vars.storeInteger(1090, 0, -5);
        VariableInformationRequest r;
        r.source = {c.number, c.element};
        r.target = {1090};
        r.findSmallestText = c.smallest;
        r.firstCharacterCode = c.firstCode;
        r.start = c.start;
        r.end = c.end;
        EXPECT_EQ(runVariableInformation(r, vars), 0);
        EXPECT_EQ(answer(), c.expected) << c.number << "[" << c.element << "] " << c.start;
    }
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(VariableInformationTest, TargetsTakeTheAnswerByTheirKind) {
    ints(1000, {1, 2, 3});
    doubles(1001, {0.5});
    texts(1002, {"x"});
    // The first dimension size of the three-element integer, 3, is stored into a double target as
    // 3.0.
    VariableInformationRequest r = ask(1000, information_id::kFirstDimensionSize);
    r.target = {1001};
    EXPECT_EQ(runVariableInformation(r, vars), 0);
    EXPECT_EQ(vars.readDouble(1001, 0), 3.0);
    r.target = {1001, 5};  // outside the target: ignored
    EXPECT_EQ(runVariableInformation(r, vars), 0);
    // A text target cannot take a numeric answer: the command reports 101140, returns -1 and
    // leaves "x" in place.
    r.target = {1002};
    EXPECT_EQ(runVariableInformation(r, vars), -1);
    EXPECT_EQ(errors.codes(), std::vector<int>{101140});
    EXPECT_EQ(vars.readText(1002, 0), "x");
    // The search stores too, and stops the command the same way.
    errors.clear();
    r = VariableInformationRequest{};
    r.source = {1000};
    r.target = {1002};
    r.findValue = r.firstCharacterCode = true;
    EXPECT_EQ(runVariableInformation(r, vars), -1);
    EXPECT_EQ(errors.codes(), std::vector<int>{101140});
}

}  // namespace
}  // namespace qalen::commands
