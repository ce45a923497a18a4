// Costs of loading compiled scripts: decoding a script into threaded code (descrambling, argument records,
// expressions decoded once), and finding a label by name, against the plain scan from the label's hash group
// to the end of the table that the file layout describes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/byte_reader.hpp"
#include "base/hash.hpp"
#include "data/build_constants.hpp"
#include "script/command_catalogue.hpp"
#include "script/label_table.hpp"
#include "script/script_image.hpp"

namespace {

using namespace qalen;

class NullReporter : public ErrorReporter {
  public:
    using ErrorReporter::report;
    void report(int, const std::vector<ErrorArg>&, bool) override {}
};

Bytes catalogueFile() {
    ByteWriter w;
    w.u32(0).u32(0).u32(1).u32(0);
    w.cstring("set").u8(2).cstring("target").u8(kValueRaw).u8(0).cstring("value").u8(kValueNumeric).u8(0);
    for (int i = 0; i < 37; ++i) w.cstring("");
    w.zeros(256);
    return w.take();
}

// `count` instructions of command 0, each with its own variable target and arithmetic value, as a compiler
// writes them: H1000 = H1000 B3 * B7 %.
Bytes scriptFile(std::uint32_t count, const ScriptKey& key) {
    ByteWriter expressions, ins, args, lines;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::uint32_t>(expressions.size());
        expressions.u8('H').u16(3).u8(0).u16(1000);
        expressions.u8('H').u16(3).u8(0).u16(1000);
        expressions.u8('B').u16(1).u8(3).u8('*').u16(0).u8('B').u16(1).u8(7).u8('%').u16(0);
        ins.u8(0).u8(2).u16(0);
        args.u8(0).u8(0).u8(1).u8(0).u32(6).u32(at);
        args.u8(1).u8(0).u8(1).u8(0).u32(20).u32(at + 6);
        lines.u32(i + 1);
    }
    Bytes sections[4] = {ins.take(), args.take(), expressions.take(), lines.take()};
    ByteWriter w;
    w.u32(0).u32(0).u32(count);
    for (const Bytes& s : sections) w.u32(static_cast<std::uint32_t>(s.size()));
    w.u32(0);
    for (Bytes& s : sections) {
        scrambleScriptSection(s.data(), s.size(), key);
        w.bytes(s);
    }
    return w.take();
}

void BM_DecodeScript(benchmark::State& state) {
    NullReporter errors;
    const ScriptKey key = DataKeys{}.scriptKey();
    CompiledFileContext ctx{"bench", errors};
    const CommandCatalogue catalogue = *CommandCatalogue::parse(catalogueFile(), ctx);
    CommandTable table;
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const Bytes file = scriptFile(count, key);
    for (auto _ : state) {
        auto image = ScriptImage::decode(file, 0, key, catalogue, table, ctx);
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DecodeScript)->Arg(10000);

struct Labels {
    Bytes file;
    std::vector<std::string> names;  // in table order
    std::vector<std::uint32_t> buckets;
};

// `count` labels sorted by the top byte of their hash, with the bucket table a compiler writes.
Labels makeLabels(std::size_t count) {
    Labels l;
    for (std::size_t i = 0; i < count; ++i) l.names.push_back("label_" + std::to_string(i));
    std::stable_sort(l.names.begin(), l.names.end(), [](const std::string& a, const std::string& b) {
        return murmurHash2(a) >> 24 < murmurHash2(b) >> 24;
    });
    l.buckets.assign(256, static_cast<std::uint32_t>(count));
    for (std::size_t n = count; n-- > 0;)
        l.buckets[murmurHash2(l.names[n]) >> 24] = static_cast<std::uint32_t>(n);
    l.buckets[0] = 0;
    ByteWriter w;
    w.u32(0).u32(0).u32(static_cast<std::uint32_t>(count));
    for (std::uint32_t b : l.buckets) w.u32(b);
    for (const std::string& name : l.names)
        w.u8(static_cast<std::uint8_t>(name.size()))
            .text(name)
            .u32(murmurHash2(name))
            .u32(0)
            .u16(0)
            .u8(0)
            .u8(0);
    l.file = w.take();
    return l;
}

// Range 1 = 1 looks up names that are not labels (an unknown label, the label-test command).
std::vector<std::string> lookedUp(const Labels& l, bool missing) {
    std::vector<std::string> names = l.names;
    if (missing)
        for (std::string& name : names) name += '?';
    return names;
}

void BM_FindLabel(benchmark::State& state) {
    NullReporter errors;
    const Labels l = makeLabels(static_cast<std::size_t>(state.range(0)));
    const std::vector<std::string> names = lookedUp(l, state.range(1) != 0);
    const LabelTable table = *LabelTable::parse(l.file, {"bench", errors});
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.find(names[i]));
        i = (i + 7919) % l.names.size();
    }
}
BENCHMARK(BM_FindLabel)->ArgsProduct({{1000, 20000}, {0, 1}});

// The scan as the layout describes it, for comparison: every record from the group's start to the end.
void BM_FindLabelByScan(benchmark::State& state) {
    const Labels l = makeLabels(static_cast<std::size_t>(state.range(0)));
    const std::vector<std::string> names = lookedUp(l, state.range(1) != 0);
    std::vector<std::uint32_t> hashes;
    for (const std::string& name : l.names) hashes.push_back(murmurHash2(name));
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& name = names[i];
        const std::uint32_t hash = murmurHash2(name);
        std::int64_t found = -1;
        for (std::size_t n = l.buckets[hash >> 24]; n < l.names.size(); ++n)
            if (hashes[n] == hash && l.names[n] == name) {
                found = static_cast<std::int64_t>(n);
                break;
            }
        benchmark::DoNotOptimize(found);
        i = (i + 7919) % l.names.size();
    }
}
BENCHMARK(BM_FindLabelByScan)->ArgsProduct({{1000, 20000}, {0, 1}});

}  // namespace
BENCHMARK_MAIN();
