/*
 * Exercises the variable-utility command, which converts between numbers and texts, edits texts,
 * resizes and shifts one-dimensional arrays, and resets variables from loaded definitions. The
 * fixture's run wraps the variables, the evaluator, the optional definitions and the host into a
 * VariableUtilityContext for each call. Failures show up either as recorded error codes or as
 * message boxes on the host, and the tests check both along with the return value. Case tables
 * trace the order in which the steps of one request run and which variable each step reads.
 */
#include "script/commands/variable_utility.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/byte_reader.hpp"
#include "script/assembled_script_fixture.hpp"

namespace qalen::commands {
namespace {

using test::cp;

class VariableUtilityTest : public test::CommandFixture {
  protected:
    int run(const VariableUtilityRequest& request) {
        // When no definitions are loaded, the context gets a null pointer, which the reset test
        // relies on at its end.
        VariableUtilityContext context{vars, eval, definitions ? &*definitions : nullptr, host};
        return runVariableUtility(request, context);
    }
    // Without a destination, the steps work on the source in place.
    static VariableUtilityRequest on(std::uint32_t source, std::optional<std::uint32_t> destination = {}) {
        VariableUtilityRequest request;
        request.source = {source};
        if (destination) request.destination = VariableRef{*destination};
        return request;
    }
    // The texts of the message boxes shown, in UTF-8.
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        // Each host message is stored as title and text joined by '|'; only the part after the
        // first '|' is kept and converted to UTF-8. A message without '|' gives npos, which
        // becomes 0 after the +1, so the whole message is kept.
        for (const std::string& m : host.messages) out.push_back(cp932::toUtf8(m.substr(m.find('|') + 1)));
        return out;
    }

    std::optional<VariableDefinitions> definitions;
};

TEST_F(VariableUtilityTest, NumberTextConversion) {
    enum Kind { I, D, T, U };
    struct Case {
        Kind from;
        std::string text;  // the source value (a number's value written as text)
        Kind to;
        int result;
        std::vector<int> errors;
        std::string expected;  // the destination afterwards, read as text or number
    };
    // Integers are written in full decimal and doubles with six decimals. A text with a point is
    // read as a double, so "12.5" truncates to 12 in an integer, and "1.2.3" reads as 1.2. An
    // empty text gives 0, and hex texts take up to 16 digits as a signed 64-bit value, so sixteen
    // Fs answer -1. Text with stray characters reports 108210, and a pair other than number and
    // text reports 108200. Every failure leaves the destination at 5.
    const Case cases[] = {
        {I, "42", T, 0, {}, "42"},
        {I, "-9223372036854775808", T, 0, {}, "-9223372036854775808"},
        {D, "2.5", T, 0, {}, "2.500000"},
        {D, "-0.0000001", T, 0, {}, "-0.000000"},
        {T, "12.5", I, 0, {}, "12"},  // a text with a point is a double, truncated into an integer
        {T, "12.5", D, 0, {}, "12.5"},
        {T, "-7", I, 0, {}, "-7"},
        {T, "1.2.3", D, 0, {}, "1.2"},
        {T, "", I, 0, {}, "0"},
        {T, "0x1F", I, 0, {}, "31"},
        {T, "0xFFFFFFFFFFFFFFFF", D, 0, {}, "-1"},
        {T, "0x11111111111111111", I, -1, {}, "5"},  // 17 hex digits: no message, unchanged
        {T, "0xZ", I, -1, {}, "5"},
        {T, "12a", I, -1, {108210}, "5"},
        {T, "1 2", I, -1, {108210}, "5"},
        {T, cp("１"), I, -1, {108210}, "5"},  // a double-byte digit is no digit
        {I, "1", D, -1, {108200}, "5"},
        {T, "1", T, -1, {108200}, "5"},
        {U, "", T, -1, {108200}, "5"},
    };
    for (const Case& c : cases) {
        errors.clear();
        // Each pass redefines 1000 and 1001, so no kind carries over from the previous case.
        if (c.from == I) vars.defineInteger(1000, 0, {}, std::stoll(c.text));
        if (c.from == D) vars.defineDouble(1000, 0, {}, std::stod(c.text));
        if (c.from == T) vars.defineText(1000, 0, {}, c.text);
        // Replacing the record with a default one makes 1000 undefined.
        if (c.from == U) *vars.find(1000) = VariableRecord{};
        if (c.to == I) vars.defineInteger(1001, 0, {}, 5);
        if (c.to == D) vars.defineDouble(1001, 0, {}, 5.0);
        if (c.to == T) vars.defineText(1001, 0, {}, "5");

        VariableUtilityRequest request = on(1000, 1001);
        request.convertNumberText = true;
        request.substring = true;  // with the conversion present, nothing else runs
        request.length = 1;
        EXPECT_EQ(run(request), c.result) << c.text;
        EXPECT_EQ(errors.codes(), c.errors) << c.text;
        if (c.to == T) {
            EXPECT_EQ(vars.readText(1001, 0), c.expected) << c.text;
        } else {
            // Integer and double destinations are both read back as doubles, so one expected
            // string serves either kind.
            EXPECT_EQ(vars.readDouble(1001, 0), std::stod(c.expected)) << c.text;
        }
        // Reading a non-text variable as text gives "", which the check expects for number
        // sources.
        EXPECT_EQ(vars.readText(1000, 0), c.from == T ? c.text : "") << "the source is never changed";
    }
}

TEST_F(VariableUtilityTest, TextStepsNeedTextVariables) {
    texts(1000, {"abc"});
    ints(1001, {1});
    texts(1002, {"keep"});
    using Field = bool VariableUtilityRequest::*;
    // The eight text steps are each tried alone against a number source, a number destination and
    // a number in both places; every combination reports 108220 and changes nothing.
    for (Field step : {&VariableUtilityRequest::substring, &VariableUtilityRequest::deleteText,
                       &VariableUtilityRequest::fullWidth, &VariableUtilityRequest::halfWidth,
                       &VariableUtilityRequest::upperAscii, &VariableUtilityRequest::upperLetters,
                       &VariableUtilityRequest::lowerAscii, &VariableUtilityRequest::lowerLetters}) {
        for (auto [source, destination] : {std::pair{1001u, 1002u}, {1000u, 1001u}, {1001u, 1001u}}) {
            errors.clear();
            VariableUtilityRequest request = on(source, destination);
            request.*step = true;
            EXPECT_EQ(run(request), -1);
            EXPECT_EQ(errors.codes(), std::vector<int>{108220});
        }
    }
    // The text destination of the first pairing keeps its value, so the type check comes before
    // anything is written.
    EXPECT_EQ(textsOf(1002), std::vector<std::string>{"keep"});
    EXPECT_EQ(intsOf(1001), std::vector<std::int64_t>{1});
}

TEST_F(VariableUtilityTest, TextStepsIntoTheDestinationOrInPlace) {
    struct Case {
        const char* what;
        std::string source;
        bool separateDestination;
        VariableUtilityRequest request;
        int result;
        std::vector<int> errors;
        std::string source_after, destination_after;
    };
    auto request = [](auto set) {
        VariableUtilityRequest r;
        set(r);
        return r;
    };
    // Positions and lengths count characters from 1: start 2 with length 3 of "abcde" is "bcd",
    // and the deletion in "aあいb" removes two characters that take four bytes. A start one past the
    // last character gives 120010 or 120110, and a length that runs past the end gives 120020 or
    // 120120. In place each step works on the previous result, but with a destination each step
    // reads the untouched source and the last step's result is kept. So "abcdef" becomes "ab" and
    // then "" in place, yet "cdef" in the destination. The case steps run upper ASCII, upper
    // letters, lower ASCII and then lower letters, so the lowering steps decide the result.
    const Case cases[] = {
        {"substring",
         "abcde",
         true,
         request([](auto& r) { r.substring = true, r.start = 2, r.length = 3; }),
         0,
         {},
         "abcde",
         "bcd"},
        {"substring in place",
         "abcde",
         false,
         request([](auto& r) { r.substring = true, r.start = 2, r.length = 3; }),
         0,
         {},
         "bcd",
         "bcd"},
        {"substring past the end",
         "abcde",
         true,
         request([](auto& r) { r.substring = true, r.start = 6, r.length = 1; }),
         -1,
         {120010},
         "abcde",
         "old"},
        {"substring too long",
         "abcde",
         true,
         request([](auto& r) { r.substring = true, r.start = 5, r.length = 2; }),
         -1,
         {120020},
         "abcde",
         "old"},
        {"deletion",
         cp("aあいb"),
         true,
         request([](auto& r) { r.deleteText = true, r.start = 2, r.length = 2; }),
         0,
         {},
         cp("aあいb"),
         "ab"},
        {"deletion past the end",
         "abc",
         true,
         request([](auto& r) { r.deleteText = true, r.start = 4, r.length = 1; }),
         -1,
         {120110},
         "abc",
         "old"},
        {"deletion too long",
         "abc",
         true,
         request([](auto& r) { r.deleteText = true, r.start = 3, r.length = 2; }),
         -1,
         {120120},
         "abc",
         "old"},
        // Substring then deletion: in place the deletion works on the substring; with a destination on the
        // source again, and the deletion's text is what the destination keeps.
        {"steps build on each other in place",
         "abcdef",
         false,
         request([](auto& r) { r.substring = true, r.deleteText = true, r.start = 1, r.length = 2; }),
         0,
         {},
         "",
         ""},
        {"each step reads the source",
         "abcdef",
         true,
         request([](auto& r) { r.substring = true, r.deleteText = true, r.start = 1, r.length = 2; }),
         0,
         {},
         "abcdef",
         "cdef"},
        {"width, then ASCII capitals, in place",
         "a",
         false,
         request([](auto& r) { r.fullWidth = true, r.upperAscii = true; }),
         0,
         {},
         cp("ａ"),
         cp("ａ")},
        {"width, then ASCII capitals, into a destination",
         "a",
         true,
         request([](auto& r) { r.fullWidth = true, r.upperAscii = true; }),
         0,
         {},
         "a",
         "A"},
        {"all four case steps in their order",
         cp("aＢ"),
         false,
         request([](auto& r) { r.upperAscii = r.upperLetters = r.lowerAscii = r.lowerLetters = true; }),
         0,
         {},
         cp("aｂ"),
         cp("aｂ")},
        {"half width",
         cp("ＡアＡ"),
         true,
         request([](auto& r) { r.halfWidth = true; }),
         0,
         {},
         cp("ＡアＡ"),
         "A\xB1"
         "A"},
        {"a failing step ends the command",
         "abc",
         true,
         request([](auto& r) { r.substring = true, r.start = 9, r.fullWidth = true; }),
         -1,
         {120010},
         "abc",
         "old"},
    };
    for (const Case& c : cases) {
        errors.clear();
        texts(1000, {c.source});
        texts(1001, {"old"});
        // The table holds only the step flags and positions; source and destination are filled in
        // here so that each case can choose in place or separate.
        VariableUtilityRequest r = c.request;
        r.source = {1000};
        if (c.separateDestination) r.destination = VariableRef{1001};
        EXPECT_EQ(run(r), c.result) << c.what;
        EXPECT_EQ(errors.codes(), c.errors) << c.what;
        EXPECT_EQ(vars.readText(1000, 0), c.source_after) << c.what;
        if (c.separateDestination) {
            EXPECT_EQ(vars.readText(1001, 0), c.destination_after) << c.what;
        }
    }
}

TEST_F(VariableUtilityTest, ResizeOneDimensionalArrays) {
    // The operator is a number from 0 to 4; any other value leaves the size alone and still
    // succeeds.
    enum Op : std::uint8_t { Set, Add, Subtract, Multiply, Divide };
    struct Case {
        std::uint8_t op;
        std::int64_t value;
        int result;
        std::int64_t size;  // afterwards
        std::vector<int> errors;
        std::vector<std::string> messages;
    };
    // Every case starts from five elements. A result of 0 or below shows a message box and records
    // no error code, while a result above the element limit (4000001 is already too many) records
    // 101100 and shows nothing. Arithmetic wraps modulo 2^64: 5 + INT64_MAX turns negative, and 5
    // × 0x999999999999999A leaves exactly 2. Division by 0 keeps the size at 5.
    const Case cases[] = {
        {Add, 10, 0, 15, {}, {}},
        {Set, 3, 0, 3, {}, {}},
        {Subtract, 4, 0, 1, {}, {}},
        {Multiply, 2, 0, 10, {}, {}},
        {Divide, 2, 0, 2, {}, {}},
        {Divide, 0, 0, 5, {}, {}},  // division by 0 keeps the size
        {Set, 5, 0, 5, {}, {}},
        {Subtract, 5, -1, 5, {}, {"変更後の配列サイズが不正です。"}},
        {Multiply, -1, -1, 5, {}, {"変更後の配列サイズが不正です。"}},
        {Set, std::numeric_limits<std::int64_t>::min(), -1, 5, {}, {"変更後の配列サイズが不正です。"}},
        {Multiply, 800001, -1, 5, {101100}, {}},  // above the element limit
        {Set, 4000001, -1, 5, {101100}, {}},
        // 5 + INT64_MAX wraps to a negative size.
        {Add, std::numeric_limits<std::int64_t>::max(), -1, 5, {}, {"変更後の配列サイズが不正です。"}},
        // Script products wrap: 5 * 0x999999999999999A is 2 modulo 2^64.
        {Multiply, static_cast<std::int64_t>(0x999999999999999Aull), 0, 2, {}, {}},
        {99, 7, 0, 5, {}, {}},  // no such operator: the size stays
    };
    for (const Case& c : cases) {
        errors.clear();
        host.messages.clear();
        ints(1000, {1, 2, 3, 4, 5});
        VariableUtilityRequest r = on(1000);
        r.resize = VariableUtilityRequest::Resize{c.op, c.value};
        EXPECT_EQ(run(r), c.result) << int(c.op) << " " << c.value;
        EXPECT_EQ(vars.find(1000)->elementCount, c.size) << int(c.op) << " " << c.value;
        // The single dimension is kept equal to the element count.
        EXPECT_EQ(vars.find(1000)->dims[0], c.size);
        EXPECT_EQ(errors.codes(), c.errors) << int(c.op) << " " << c.value;
        EXPECT_EQ(messageTexts(), c.messages) << int(c.op) << " " << c.value;
    }
    ints(1000, {1, 2, 3, 4, 5});
    VariableUtilityRequest r = on(1000);
    r.resize = VariableUtilityRequest::Resize{Add, 10};
    ASSERT_EQ(run(r), 0);
    // Growing keeps the old values and fills the new elements with zeros, or with empty texts for
    // a text array.
    EXPECT_EQ(intsOf(1000), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    texts(1001, {"a", "b"});
    r = on(1001);
    r.resize = VariableUtilityRequest::Resize{Set, 3};
    ASSERT_EQ(run(r), 0);
    EXPECT_EQ(textsOf(1001), (std::vector<std::string>{"a", "b", ""}));
}

TEST_F(VariableUtilityTest, InsertAndDeleteElements) {
    // Insertion and deletion keep the size. Inserting at 0 shifts the elements up, puts a 0 in
    // front and drops the last one. Deleting at 0 shifts the elements down and clears the last
    // one.
    ints(1000, {1, 2, 3});
    VariableUtilityRequest r = on(1000);
    r.insertAt = 0;
    EXPECT_EQ(run(r), 0);
    EXPECT_EQ(intsOf(1000), (std::vector<std::int64_t>{0, 1, 2}));

    ints(1000, {1, 2, 3});
    r = on(1000);
    r.deleteAt = 0;
    EXPECT_EQ(run(r), 0);
    EXPECT_EQ(intsOf(1000), (std::vector<std::int64_t>{2, 3, 0}));

    // Resize, insert and delete in one call run in that order.
    texts(1001, {"a", "b", "c"});
    // Traced step by step: resize +1 gives {"a","b","c",""}, insert at 1 gives {"a","","b","c"},
    // and delete at 0 gives {"","b","c",""}.
    r = on(1001);
    r.resize = VariableUtilityRequest::Resize{1, 1};  // += 1
    r.insertAt = 1;
    r.deleteAt = 0;
    EXPECT_EQ(run(r), 0);
    EXPECT_EQ(textsOf(1001), (std::vector<std::string>{"", "b", "c", ""}));

    doubles(1002, {1.5, 2.5});
    r = on(1002);
    // An index below 0 does nothing, while a delete index past the end clears only the last
    // element.
    r.insertAt = -1;  // no element: nothing changes
    r.deleteAt = 99;  // past the end: the last element is emptied
    EXPECT_EQ(run(r), 0);
    EXPECT_EQ(doublesOf(1002), (std::vector<double>{1.5, 0.0}));
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(VariableUtilityTest, ArrayStepsNeedOneDimension) {
    ASSERT_TRUE(vars.defineInteger(1000, 2, Dimensions{2, 2}, 7));
    ASSERT_TRUE(vars.defineInteger(1001, 0, Dimensions{}, 7));
    struct Case {
        std::optional<VariableUtilityRequest::Resize> resize;
        std::optional<std::int64_t> insertAt, deleteAt;
        const char* message;
    };
    const Case cases[] = {
        {VariableUtilityRequest::Resize{0, 9},
         {},
         {},
         "配列サイズを変更しようとしましたが、この変数は１次元配列ではありません。"},
        {{}, 0, {}, "配列挿入処理をしようとしましたが、この変数は１次元配列ではありません。"},
        {{}, {}, 0, "配列削除処理をしようとしましたが、この変数は１次元配列ではありません。"},
    };
    // A two-dimensional, a zero-dimensional and an undefined variable are all refused by each
    // array step with a message box, no error code and no change to the values.
    for (std::uint32_t number : {1000u, 1001u, 1002u /* undefined */}) {
        for (const Case& c : cases) {
            host.messages.clear();
            VariableUtilityRequest r = on(number);
            r.resize = c.resize;
            r.insertAt = c.insertAt;
            r.deleteAt = c.deleteAt;
            EXPECT_EQ(run(r), -1);
            EXPECT_EQ(messageTexts(), std::vector<std::string>{c.message});
            const std::string& shown = host.messages.at(0);
            // The box's title, the part before '|', is checked separately from its text.
            EXPECT_EQ(cp932::toUtf8(shown.substr(0, shown.find('|'))), "エラー");
        }
    }
    EXPECT_EQ(intsOf(1000), (std::vector<std::int64_t>{7, 7, 7, 7}));
    EXPECT_EQ(intsOf(1001), (std::vector<std::int64_t>{7}));
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(VariableUtilityTest, ResetByClassAndKind) {
    // Definitions: integer 1000 of class 1 (initially 7), integer 1001 of class 2 (9), text 1002 of class 1.
    ByteWriter w;
    // A definitions file is built by hand: a header word and a u16 count of three records. Each
    // record holds a class byte, a u16 variable number, a kind byte, a dimension count and the
    // dimension sizes, followed by the initial value. The integer records carry an i64, and the
    // text record carries a u16 length and an expression.
    w.text("QVV ").u32(1).u16(3);
    w.u8(1).u8(1).u16(0).u16(1000).u8(1).u8(1).u32(2).i64(7);
    w.u8(1).u8(2).u16(0).u16(1001).u8(1).u8(0).i64(9);
    Bytes text = test::expressionBytes("M\"x\"");
    w.u8(1).u8(1).u16(0).u16(1002).u8(3).u8(0).u16(static_cast<std::uint16_t>(text.size())).bytes(text);
    Bytes image = w.take();
    definitions = VariableDefinitions::parse(image, vars.slotCount(), errors);
    ASSERT_TRUE(definitions);
    // Applying the definitions gives 1000 = {7,7}, 1001 = 9 and 1002 = "x", and the changes below
    // move each one away from its initial value.
    ASSERT_TRUE(definitions->apply(vars, eval, -1));
    vars.storeInteger(1000, 1, 5);
    vars.storeInteger(1001, 0, 5);
    vars.storeText(1002, 0, "changed");

    VariableUtilityRequest r = on(1000);
    // Each mask picks classes by bit, bit 0 being class 1, and the first mask is for integers and
    // the third for texts. Only 1000 goes back to its initial value; 1001 (class 2) and the text
    // keep their changes.
    r.reset = ResetClassMasks{0b0001, 0b1111, 0b0000};  // integers of class 1 only
    EXPECT_EQ(run(r), 0);
    EXPECT_EQ(intsOf(1000), (std::vector<std::int64_t>{7, 7}));
    EXPECT_EQ(intsOf(1001), std::vector<std::int64_t>{5});
    EXPECT_EQ(vars.readText(1002, 0), "changed");
    // Class 2 integers and class 1 texts are picked this time, so 1001 returns to 9 and 1002 to
    // "x".
    r.reset = ResetClassMasks{0b0010, 0, 0b0001};
    EXPECT_EQ(run(r), 0);
    EXPECT_EQ(intsOf(1001), std::vector<std::int64_t>{9});
    EXPECT_EQ(vars.readText(1002, 0), "x");
    EXPECT_TRUE(errors.errors.empty());

    definitions.reset();  // nothing loaded: nothing to reset
    EXPECT_EQ(run(r), 0);
}

}  // namespace
}  // namespace qalen::commands
