// Lookup and walk costs of the named-object tree: a leaf found by name among 4096 siblings (the hash index),
// a set found by scanning, and the thread walk's positional visits.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/error_report.hpp"
#include "objects/object_tree.hpp"

namespace {

// Discards every report. The using declaration keeps the base class's other report overloads
// visible, which declaring this override would otherwise hide.
class NullReporter : public qalen::ErrorReporter {
  public:
    using ErrorReporter::report;
    void report(int, const std::vector<qalen::ErrorArg>&, bool) override {}
};

// Creates the set "W0" and then `count` leaves named "W0/layer0", "W0/layer1" and so on. Each leaf
// gets i % 16 as its third argument. The paths come back in creation order.
std::vector<std::string> fill(qalen::ObjectTree& tree, std::size_t count) {
    tree.create_node("W0", true, 1);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i) {
        std::string path = "W0/layer";
        path += std::to_string(i);
        tree.create_node(path, false, static_cast<std::int64_t>(i % 16));
        paths.push_back(path);
    }
    return paths;
}

void BM_FindLeafAmong(benchmark::State& state) {
    NullReporter errors;
    qalen::ObjectTree tree(errors);
    std::vector<std::string> paths = fill(tree, static_cast<std::size_t>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.find_node(paths[i], false));
        // Stepping by 7919 visits every path. For 16 paths the step is 7919 % 16 = 15, so the
        // index runs 0, 15, 14, …; for 4096 the step is 3823, which is odd and so coprime with
        // 4096.
        i = (i + 7919) % paths.size();
    }
}
BENCHMARK(BM_FindLeafAmong)->Arg(16)->Arg(4096);

void BM_PositionalWalk(benchmark::State& state) {
    NullReporter errors;
    qalen::ObjectTree tree(errors);
    fill(tree, static_cast<std::size_t>(state.range(0)));
    qalen::ObjectNode* set = tree.find_node("W0", true);
    for (auto _ : state) {
        // Visits positions from the last listed child down to 1, so positions are 1-based here.
        for (auto pos = static_cast<std::int64_t>(set->listedChildren()); pos >= 1; --pos)
            benchmark::DoNotOptimize(qalen::ObjectTree::child_at(*set, pos));
    }
    // Counts range(0) items per iteration, one for each leaf that fill created.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PositionalWalk)->Arg(500);

}  // namespace

BENCHMARK_MAIN();
