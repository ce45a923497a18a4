// Speed of the expression evaluator and of assignments, on the shapes scripts use most.
//   scripts/build expression_bench && build/expression_bench
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "base/byte_reader.hpp"
#include "script/assignment.hpp"
#include "script/evaluator.hpp"
#include "script/variables.hpp"

namespace qalen {
namespace {

class NullErrors : public ErrorReporter {
  public:
    using ErrorReporter::report;
    // Reports are discarded, so the benchmarks measure evaluation only. The using-declaration
    // keeps the base class's other report overloads visible.
    void report(int, const std::vector<ErrorArg>&, bool) override {}
};

// Minimal record writers (operation code, u16 operand length, operand).
void op(ByteWriter& w, char code) {
    // An operator record carries a zero-length operand.
    w.u8(static_cast<std::uint8_t>(code)).u16(0);
}
void lit(ByteWriter& w, std::int8_t v) {
    // The 'B' record carries a one-byte signed literal.
    w.u8('B').u16(1).i8(v);
}
void var(ByteWriter& w, char code, std::uint16_t number) {
    // The three-byte operand is a zero byte followed by the u16 variable number.
    w.u8(static_cast<std::uint8_t>(code)).u16(3).u8(0).u16(number);
}
void text(ByteWriter& w, std::string_view t) {
    // The 'M' operand holds the text with its quotes, so its length is t.size() + 2.
    w.u8('M').u16(static_cast<std::uint16_t>(t.size() + 2)).u8('"').text(t).u8('"');
}

struct Machine {
    Machine() {
        // Slots are created before defining numbers 1000 to 1004, which must lie below the 1100
        // slots.
        vars.createSlots(1100);
        vars.defineInteger(1000, 0, Dimensions{}, 0);        // i
        vars.defineInteger(1001, 0, Dimensions{}, 0);        // sum
        vars.defineInteger(1002, 2, Dimensions{100, 7}, 0);  // a[100][7]
        vars.defineText(1003, 0, Dimensions{}, "");          // s
        vars.defineDouble(1004, 0, Dimensions{}, 0.0);       // d
    }
    NullErrors errors;
    Variables vars{errors};
    Evaluator eval{vars, errors};
    Assignments assignments{eval, vars};
};

CompiledExpression compiled(ByteWriter& w) {
    return CompiledExpression::decode(w.buffer());
}

void BM_IntegerArithmetic(benchmark::State& state) {  // i * 3 % 7
    Machine m;
    ByteWriter w;
    // Records are written in postfix order, operands before their operator; the comma operator
    // only chains the writer calls.
    var(w, 'H', 1000), lit(w, 3), op(w, '*'), lit(w, 7), op(w, '%');
    CompiledExpression e = compiled(w);
    for (auto _ : state) benchmark::DoNotOptimize(m.eval.evalInteger(e));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntegerArithmetic);

void BM_TwoDimensionalElement(benchmark::State& state) {  // a[i % 100][i % 7]
    Machine m;
    ByteWriter w;
    var(w, 'V', 1002), var(w, 'H', 1000), lit(w, 100), op(w, '%'), op(w, ','), var(w, 'H', 1000), lit(w, 7),
        op(w, '%'), op(w, ')');
    CompiledExpression e = compiled(w);
    // i is never changed in this benchmark, so every evaluation reads element [0][0].
    for (auto _ : state) benchmark::DoNotOptimize(m.eval.evalInteger(e));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TwoDimensionalElement);

void BM_TextConcatenation(benchmark::State& state) {  // s + "abc" + str(i)
    Machine m;
    // s starts as "prefix", so each concatenation copies non-empty text. out is reused across
    // iterations.
    m.vars.setAllText(1003, "prefix");
    ByteWriter w;
    var(w, 'H', 1003), text(w, "abc"), op(w, '+'), var(w, 'H', 1000), op(w, 's'), op(w, '+');
    CompiledExpression e = compiled(w);
    std::string out;
    for (auto _ : state) benchmark::DoNotOptimize(m.eval.evalText(out, e));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextConcatenation);

void BM_FloatingArithmetic(benchmark::State& state) {  // d * 3 / 7 + i
    Machine m;
    ByteWriter w;
    var(w, 'H', 1004), lit(w, 3), op(w, '*'), lit(w, 7), op(w, '/'), var(w, 'H', 1000), op(w, '+');
    CompiledExpression e = compiled(w);
    for (auto _ : state) benchmark::DoNotOptimize(m.eval.evalDouble(e));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloatingArithmetic);

// The loop body `sum += i * 3 % 7; i += 1` as two assignments.
void BM_AssignmentLoopBody(benchmark::State& state) {
    Machine m;
    ByteWriter sumTarget, sumValue, iTarget, one;
    var(sumTarget, 'H', 1001);
    var(sumValue, 'H', 1000), lit(sumValue, 3), op(sumValue, '*'), lit(sumValue, 7), op(sumValue, '%');
    var(iTarget, 'H', 1000);
    lit(one, 1);
    CompiledExpression st = compiled(sumTarget), sv = compiled(sumValue), it = compiled(iTarget),
                       o = compiled(one);
    for (auto _ : state) {
        // i grows by one every iteration and sum keeps accumulating, so the values change for the
        // whole run.
        m.assignments.assign({&st, 1}, 1, {&sv, 1});
        m.assignments.assign({&it, 1}, 1, {&o, 1});
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssignmentLoopBody);

}  // namespace
}  // namespace qalen

BENCHMARK_MAIN();
