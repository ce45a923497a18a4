#include "qvasm/expression_compiler.hpp"

#include <gtest/gtest.h>

namespace qalen::qvasm {
namespace {

// Variables 1000 (int), 1001 (double[3]), 1002 (text[2][2]) named i, d, t.
class TestSymbols : public SymbolLookup {
  public:
    // The last field is 0, 1 and 2 for i, d and t. This matches the scalar, one- and
    // two-dimensional shapes in the comment above; the "t[1]" error case depends on it. Any other
    // name is unknown.
    std::optional<VariableInfo> variable(const std::string& name) const override {
        if (name == "i") return VariableInfo{1000, ValueKind::Integer, 0};
        if (name == "d") return VariableInfo{1001, ValueKind::Double, 1};
        if (name == "t") return VariableInfo{1002, ValueKind::Text, 2};
        return std::nullopt;
    }
    // The reverse lookup reuses variable(), so both directions give the same info for 1000 to
    // 1002. Every other number gets nullopt.
    std::optional<VariableInfo> variableByNumber(std::uint16_t number) const override {
        if (number >= 1000 && number <= 1002)
            return variable(number == 1000 ? "i" : number == 1001 ? "d" : "t");
        return std::nullopt;
    }
    // Every number, known or not, is named by numberedVariableName.
    std::string nameOf(std::uint16_t number) const override { return numberedVariableName(number); }
};

// One table row: the source text, the exact postfix printing expected for it, and the selector
// expected from defaultSelector.
struct Case {
    const char* infix;
    const char* postfix;
    int selector;
};

// Every operation code, literal width and variable form, with the selector the assembler picks.
const Case kCases[] = {
    {"1 + 2 * 3", "{ B 1 B 2 B 3 * + }", 1},
    {"(1 + 2) * 3", "{ B 1 B 2 + B 3 * }", 1},
    {"10 - 4 - 3", "{ B 10 B 4 - B 3 - }", 1},
    {"7 / 2 % 3", "{ B 7 B 2 / B 3 % }", 1},
    {"-5", "{ B -5 }", 1},
    {"-i", "{ H 1000 R }", 1},
    {"-(i + 1)", "{ H 1000 B 1 + R }", 1},
    {"127 + 128", "{ B 127 W 128 + }", 1},
    {"-32768 + 70000", "{ W -32768 I 70000 + }", 1},
    {"5000000000", "{ L 5000000000 }", 1},
    {"0xFFFFFFFFFFFFFFFF", "{ B -1 }", 1},
    {"W(5) + I(5) + L(5)", "{ W 5 I 5 + L 5 + }", 1},
    {"2.5", "{ F 2.5 }", 2},
    {"F(3) * bits(0x3FF0000000000000)", "{ F 3.0 F 1.0 * }", 2},
    {"i < 1 && i <= 2 || i > 3", "{ H 1000 B 1 < H 1000 B 2 S & H 1000 B 3 > | }", 1},
    {"(i >= 1) == (i != 0)", "{ H 1000 B 1 Z H 1000 B 0 ! = }", 1},
    {"i >= 1 == i", "{ H 1000 B 1 Z H 1000 = }", 1},
    {"i & 6 | i ^ 3", "{ H 1000 B 6 A H 1000 B 3 ^ O }", 1},
    {"d[1] * 2", "{ V 1001 B 1 ) B 2 * }", 2},
    {"t[1, i + 1]", "{ V 1002 B 1 , H 1000 B 1 + ) }", 3},
    {"t[1][0]", "{ V 1002 B 1 , B 0 ) }", 3},
    {"d[d[0]]", "{ V 1001 V 1001 B 0 ) ) }", 2},
    {"t[]", "{ v 1002 }", 1},
    {"`i + #d[2]", "{ H `1000 V #1001 B 2 ) + }", 1},
    {"$10 + $53[2]", "{ H 10 V 53 B 2 ) + }", 2},
    {"\"ab\" + t[0, 0]", "{ M \"ab\" V 1002 B 0 , B 0 ) + }", 3},
    {"num(\"12\") + 1", "{ M \"12\" i B 1 + }", 1},
    {"str(i)", "{ H 1000 s }", 3},
    {"str(d[0] * 2)", "{ V 1001 B 0 ) B 2 * s }", 4},
    {"\"a\" == t[0, 1]", "{ M \"a\" V 1002 B 0 , B 1 ) = }", 1},
    {"{ B 1 B 2 + }", "{ B 1 B 2 + }", 1},
    {"{ rec 0x7E x\"0102\" }", "{ rec 126 x\"0102\" }", 1},
};

TEST(QvasmExpressions, CompileToPostfixAndBack) {
    TestSymbols symbols;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.infix);
        CompiledExpression e = compileExpressionText(c.infix, symbols);
        // Comparing the printed postfix exactly also pins the literal width, e.g. "127 + 128"
        // gives B 127 but W 128.
        EXPECT_EQ(postfixText(e.records, symbols), c.postfix);
        // Expected selectors come from the table: "2.5" expects 2, "str(i)" 3, "str(d[0] * 2)" 4
        // and "t[]" 1.
        EXPECT_EQ(defaultSelector(e), c.selector);
        // The postfix form is exact, and infix text printed for records compiles back to them.
        EXPECT_EQ(compileExpressionText(c.postfix, symbols).records, e.records);
        if (auto infix = decompileInfix(e.records, symbols)) {
            EXPECT_EQ(compileExpressionText(*infix, symbols).records, e.records) << *infix;
        }
    }
}

TEST(QvasmExpressions, TextLiteralsPickAFreeDelimiterAndEscapeBackslashes) {
    // With '"' as delimiter the backslash is doubled in the operand, and textLiteral undoes that
    // to give the original text.
    auto plain = textRecord("a\\b");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->operand, (Bytes{'"', 'a', '\\', '\\', 'b', '"'}));
    EXPECT_EQ(textLiteral(*plain), "a\\b");
    // A text containing '"' gets '\'' as its delimiter instead, and still reads back unchanged.
    auto quoted = textRecord("say \"hi\"");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->operand.front(), '\'');
    EXPECT_EQ(textLiteral(*quoted), "say \"hi\"");
    // A double-byte character whose trail byte is a backslash or the delimiter stays as it is.
    auto so = textRecord("\x83\x5C\x83\x22");
    ASSERT_TRUE(so);
    // The trail bytes are stored raw: the 0x5C is not doubled and the 0x22 does not end the
    // literal.
    EXPECT_EQ(so->operand, (Bytes{'"', 0x83, 0x5C, 0x83, 0x22, '"'}));
    EXPECT_FALSE(textRecord("\x83"));  // a lead byte would swallow the closing delimiter
}

TEST(QvasmExpressions, ErrorsNameTheProblem) {
    TestSymbols symbols;
    // Each pair is an input and a fragment that must appear in the thrown message.
    const std::pair<const char*, const char*> cases[] = {
        {"1 +", "expression expected"},
        {"\"a\" - 1", "needs numbers"},
        {"\"a\" + 1", "cannot add a text and a number"},
        {"\"a\" == 1", "cannot compare"},
        {"nope", "unknown variable"},
        {"t[1]", "2 dimensions, 1 subscripts"},
        {"num(5)", "num() converts a text"},
        {"B(300)", "does not fit"},
        {"(1", "')' expected"},
        {"{ B 1", "not closed"},
        {"{ Q }", "unknown postfix operation"},
        {"99999999999999999999", "too large"},
    };
    for (const auto& [text, message] : cases) {
        // A case that compiles counts as a failure. A SourceError is checked for the fragment, and
        // any other exception escapes and fails the test.
        try {
            compileExpressionText(text, symbols);
            ADD_FAILURE() << text << " compiled";
        } catch (const SourceError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace qalen::qvasm
