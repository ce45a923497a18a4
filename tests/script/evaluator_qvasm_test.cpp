// Expressions written in the assembler's source language, compiled by qvasm and run by the engine's evaluator
// with the selector the assembler chose: the two sides agree on every record and the values are the script
// machine's.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "qvasm/expression_compiler.hpp"
#include "script/evaluator.hpp"
#include "script/script_test_support.hpp"

namespace qalen {
namespace {

// i = 5 (integer), d = {0.5, 2.5, 7.0} (double[3]), t = text[2][2] with t[1, 1] = "xy".
class Symbols : public qvasm::SymbolLookup {
  public:
    // Maps the three names the cases use to numbers 1000, 1001 and 1002, the same slots the test
    // defines on the engine side. Any other name yields nullopt.
    std::optional<qvasm::VariableInfo> variable(const std::string& name) const override {
        if (name == "i") return qvasm::VariableInfo{1000, qvasm::ValueKind::Integer, 0};
        if (name == "d") return qvasm::VariableInfo{1001, qvasm::ValueKind::Double, 1};
        if (name == "t") return qvasm::VariableInfo{1002, qvasm::ValueKind::Text, 2};
        return std::nullopt;
    }
    // The reverse lookup goes back through variable() by name, so both paths give identical info.
    // Numbers outside 1000..1002 have no entry.
    std::optional<qvasm::VariableInfo> variableByNumber(std::uint16_t number) const override {
        if (number >= 1000 && number <= 1002)
            return variable(number == 1000 ? "i" : number == 1001 ? "d" : "t");
        return std::nullopt;
    }
    std::string nameOf(std::uint16_t number) const override { return qvasm::numberedVariableName(number); }
};

using Value = std::variant<std::int64_t, double, std::string>;

// The alternative held in expected picks the evaluator entry point and the comparison: integer,
// double with tolerance, or text.
struct Case {
    const char* infix;
    Value expected;
};

TEST(EvaluatorWithAssembler, AssembledExpressionsGiveTheScriptValues) {
    test::RecordingErrors errors;
    Variables vars(errors);
    // 1100 slots, so all three numbers fall inside.
    vars.createSlots(1100);
    vars.defineInteger(1000, 0, Dimensions{}, 5);
    vars.defineDouble(1001, 1, Dimensions{3}, 0.5);
    // Element 1 is overwritten here. Element 0 keeps the 0.5 given at definition.
    vars.storeDouble(1001, 1, 2.5);
    vars.storeDouble(1001, 2, 7.0);
    vars.defineText(1002, 2, Dimensions{2, 2}, "");
    // Elements are stored row by row, so t[1, 1] of a 2x2 text is element 1 * 2 + 1 = 3.
    vars.storeText(1002, 3, "xy");
    Evaluator eval(vars, errors);
    Symbols symbols;
    // Worked values: "-7 / 2" truncates toward zero to -3. "i * 3 % 7" is 15 % 7 = 1. "i & 6 | i ^
    // 3" is 4 | 6 = 6. In "d[d[0] + 1] + i" the subscript 1.5 reads d[1], giving 2.5 + 5 = 7.5.
    // "num(\"12.5\") + 1" keeps integer arithmetic, 12 + 1 = 13.
    const Case cases[] = {
        {"7 / 0", std::int64_t{0}},
        {"7 % 0", std::int64_t{0}},
        {"7.0 / 0.0", 0.0},
        {"-7 / 2", std::int64_t{-3}},
        {"-7.0 / 2", -3.5},
        {"1 + 2 * 3", std::int64_t{7}},
        {"(1 + 2) * 3", std::int64_t{9}},
        {"i * 3 % 7", std::int64_t{1}},
        {"i < 6 && i >= 5 || i > 9", std::int64_t{1}},
        {"i & 6 | i ^ 3", std::int64_t{6}},
        {"-i", std::int64_t{-5}},
        {"d[1] * 2", 5.0},
        {"d[d[0] + 1] + i", 7.5},
        {"\"abc\" + \"def\"", std::string("abcdef")},
        {"t[1, 1] + \"z\"", std::string("xyz")},
        {"t[1][1] == \"xy\"", std::int64_t{1}},
        {"num(\"0x1F\")", std::int64_t{31}},
        {"num(\"12.5\") + 1", std::int64_t{13}},
        {"str(i * 2)", std::string("10")},
        {"str(d[1])", std::string("2.500000")},
        {"5000000000 * 2", std::int64_t{10000000000}},
    };
    for (const Case& c : cases) {
        // The assembler's records go through the byte encoding and the engine's own decoder, so
        // both sides must agree on the layout.
        qvasm::CompiledExpression compiled = qvasm::compileExpressionText(c.infix, symbols);
        Bytes bytes = qvasm::encodeRecords(compiled.records);
        CompiledExpression expr = CompiledExpression::decode(bytes);
        // The selector the assembler chose decides integer or floating arithmetic; the expected
        // value's type must match it.
        std::uint8_t selector = qvasm::defaultSelector(compiled);
        if (const auto* i = std::get_if<std::int64_t>(&c.expected)) {
            EXPECT_EQ(eval.evalNumeric(selector, expr), *i) << c.infix;
        } else if (const auto* d = std::get_if<double>(&c.expected)) {
            EXPECT_DOUBLE_EQ(eval.evalNumericAsDouble(selector, expr), *d) << c.infix;
        } else {
            std::string out;
            eval.evalTextBySelector(selector, out, expr);
            EXPECT_EQ(out, std::get<std::string>(c.expected)) << c.infix;
        }
        // A case can give the right value and still fail if the evaluator did not finish with Ok.
        EXPECT_EQ(eval.status(), EvalStatus::Ok) << c.infix;
    }
    EXPECT_TRUE(errors.errors.empty());
    // The errors of the evaluator from assembled source.
    const std::pair<const char*, int> failing[] = {
        {"{ M \"a\" B 1 + }", 160010},      {"t[2, 0]", 107010},
        {"num(\"12a\")", 108210},           {"{ V 1001 V 1002 B 0 , B 0 ) ) }", 160010},
        {"{ V 1001 B 0 , B 0 ) }", 107020},
    };
    // Each source must record exactly one code. The buffer is cleared first so earlier cases do
    // not leak in.
    for (auto [infix, code] : failing) {
        errors.clear();
        Bytes bytes = qvasm::encodeRecords(qvasm::compileExpressionText(infix, symbols).records);
        // Run through evalInteger whatever the result type, since only the recorded codes are
        // checked.
        eval.evalInteger(CompiledExpression::decode(bytes));
        EXPECT_EQ(errors.codes(), std::vector<int>{code}) << infix;
    }
}

}  // namespace
}  // namespace qalen
