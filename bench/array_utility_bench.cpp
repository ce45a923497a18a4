// Speed of the array steps of the variable utility and information commands on the largest arrays scripts
// can have: inserting and deleting at the front moves every element; a search that finds nothing reads all.
//   scripts/build array_utility_bench && build/array_utility_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "script/commands/array_utility.hpp"

namespace qalen::commands {
namespace {

constexpr std::size_t kLargest = 4'000'000;

void BM_InsertAtFrontIntegers(benchmark::State& state) {
    std::vector<std::int64_t> values(kLargest, 1);
    for (auto _ : state) {
        insertElement(std::span(values), 0);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_InsertAtFrontIntegers);

void BM_DeleteAtFrontTexts(benchmark::State& state) {
    std::vector<std::string> texts(100'000, std::string(40, 'x'));
    for (auto _ : state) {
        deleteElement(std::span(texts), 0);
        texts.back().assign(40, 'x');
        benchmark::DoNotOptimize(texts.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_DeleteAtFrontTexts);

void BM_SearchMissIntegers(benchmark::State& state) {
    std::vector<std::int64_t> values(kLargest, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(findFirstEqual(std::span<const std::int64_t>(values),
                                                static_cast<std::int64_t>(kLargest), 0, std::int64_t{2}));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_SearchMissIntegers);

}  // namespace
}  // namespace qalen::commands

BENCHMARK_MAIN();
