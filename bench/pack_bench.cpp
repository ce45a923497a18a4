// Pack set speed: building the index, looking names up, and reading entries (zlib entries side by side with
// zlib's own uncompress on the same stream). The packs live in an in-memory file system, so the figures are
// the engine's own work without disk time.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "../tests/data/memory_file_system.hpp"
#include "base/hash.hpp"
#include "data/pack_entry_reader.hpp"
#include "data/pack_set.hpp"
#include "qpfpack/pack_writer.hpp"

namespace {

using namespace qalen;

// Counts reports instead of printing them. The using declaration keeps the base class's other
// report overloads visible beside the override.
class NullErrors : public ErrorReporter {
  public:
    using ErrorReporter::report;
    void report(int, const std::vector<ErrorArg>&, bool) override { ++count; }
    int count = 0;
};

// Pack 3, entry 12 gives "bg\pack3\image12.png", with backslashes as separators.
std::string entryName(int pack, int entry) {
    std::string name = "bg\\pack";
    name += std::to_string(pack);
    name += "\\image";
    name += std::to_string(entry);
    name += ".png";
    return name;
}

// Holds everything a pack set needs in one place. Members are built in declaration order, so keys
// exists before codec is constructed from it. `names` collects only the entry names that a lookup
// should find.
struct Game {
    test::MemoryFileSystem fs;
    DataKeys keys;
    data::PackNameCodec codec{keys};
    data::SupportLibraries libs = data::linkedSupportLibraries();
    NullErrors errors;
    data::PackSet packs;
    std::vector<std::string> names;

    // `packCount` packs of `perPack` tiny stored entries; every `collideEvery`-th entry shares its hash with
    // the one before it, so lookups also walk runs of equal hashes.
    Game(int packCount, int perPack, int collideEvery = 0) {
        fs.addFolder("/game");
        for (int p = 0; p < packCount; ++p) {
            std::vector<tools::qpfpack::PackFileInput> files;
            files.reserve(perPack);
            for (int e = 0; e < perPack; ++e) {
                tools::qpfpack::PackFileInput f;
                f.name = entryName(p, e);
                f.data = {static_cast<std::uint8_t>(e)};
                f.method = tools::qpfpack::Method::Stored;
                f.recovery = false;
                // With collideEvery = 100 this picks entries 1, 101, 201, …. Entry 101, for
                // example, carries the hash of "image100" and is left out of `names`, so queries
                // never ask for a name stored under another name's hash.
                if (collideEvery && e % collideEvery == 1)
                    f.nameHash = murmurHash2(entryName(p, e - 1));  // found only under the other name's hash
                else
                    names.push_back(f.name);
                files.push_back(std::move(f));
            }
            std::string path = "/game/p";
            path += std::to_string(p);
            path += ".qpf";
            // Each pack becomes /game/pN.qpf in the in-memory file system, holding only the built
            // bytes.
            fs.addFile(path, tools::qpfpack::buildPack(files, codec, libs).bytes);
        }
    }
    int build() {
        // Rebuilds `packs` from every pack under /game, with no second source. The callers treat 0
        // as success.
        return data::buildPackSet(fs, errors, codec, data::PackSources{HostPath("/game"), std::nullopt},
                                  packs);
    }
};

void BM_BuildPackSet(benchmark::State& state) {
    Game game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 100);
    for (auto _ : state) {
        // Every iteration rebuilds into the same PackSet, so the timing includes replacing the
        // previous index.
        if (game.build() != 0) state.SkipWithError("build failed");
        benchmark::DoNotOptimize(game.packs.index().data());
    }
    // Reports the size of the index left by the last build.
    state.counters["entries"] = static_cast<double>(game.packs.index().size());
}
// Both shapes hold about the same number of entries, 99 × 2000 = 198,000 against 199,999 in one
// pack. Index building over many packs can thus be set against one large pack.
BENCHMARK(BM_BuildPackSet)->Args({99, 2000})->Args({1, 199999})->Unit(benchmark::kMillisecond);

void BM_Lookup(benchmark::State& state) {
    Game game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 100);
    if (game.build() != 0) state.SkipWithError("build failed");
    std::mt19937 random(42);
    std::vector<std::string> queries;
    // Queries are drawn before the loop with a fixed seed, so random selection is not timed and
    // runs repeat exactly.
    for (int i = 0; i < 10000; ++i) queries.push_back(game.names[random() % game.names.size()]);
    std::size_t next = 0;
    for (auto _ : state) {
        data::PackHit hit = data::findInPackSet(game.fs, game.codec, game.packs, queries[next]);
        // Status 2 is the outcome this benchmark accepts as a hit.
        if (hit.status != 2) state.SkipWithError("name not found");
        next = (next + 1) % queries.size();
    }
}
BENCHMARK(BM_Lookup)->Args({99, 2000})->Args({1, 199999})->Unit(benchmark::kMicrosecond);

// 16 MiB of script-like text: compresses about as well as a game's data files do.
Bytes sampleData() {
    Bytes data;
    std::mt19937 random(7);
    const char* words[] = {"layer ",           "sound ",    "wait 30\n", "text \"",
                           "\x82\xA0\x82\xA2", "if x > 3 ", "goto L",    "\n"};
    // 16 << 20 is 16,777,216 bytes. The loop may overshoot by one word and a digit, which the
    // resize below trims off.
    while (data.size() < (std::size_t{16} << 20)) {
        const char* w = words[random() % 8];
        data.insert(data.end(), w, w + std::char_traits<char>::length(w));
        if (random() % 5 == 0) data.push_back(static_cast<std::uint8_t>('0' + random() % 10));
    }
    data.resize(std::size_t{16} << 20);
    return data;
}

// Game{0, 0} leaves /game empty; the constructor then adds one pack, big.qpf, with a single entry.
// Members initialize in order, so `data` is filled before the constructor body copies it into the
// pack input.
struct OneEntry {
    Game game{0, 0};
    Bytes data = sampleData();
    data::PackHit hit;
    tools::qpfpack::EntryLayout layout;

    explicit OneEntry(tools::qpfpack::Method method) {
        tools::qpfpack::PackFileInput f;
        f.name = "big.dat";
        f.data = data;
        f.method = method;
        auto built = tools::qpfpack::buildPack({f}, game.codec, game.libs);
        // Keeps the entry's layout, whose dataOffset and storedSize the zlib reference and the
        // damage benchmark use to find the raw stream.
        layout = built.entries[0];
        game.fs.addFile("/game/big.qpf", std::move(built.bytes));
        // The build's result is ignored. A failure shows up later, when read() returns nonzero.
        game.build();
        hit = data::findInPackSet(game.fs, game.codec, game.packs, "big.dat");
    }
    int read(Bytes& out) {
        // Selects the archive by the hit's pack index and reads the entry at its entry-info
        // position into `out`.
        return data::readPackEntry(game.fs, game.errors, game.libs, game.packs.archives()[hit.pack],
                                   hit.entryInfoPosition, "big.dat", out);
    }
};

void BM_ReadZlibEntry(benchmark::State& state) {
    OneEntry entry(tools::qpfpack::Method::Zlib);
    Bytes out;
    for (auto _ : state) {
        // For zlib the size is checked too, so a short decompression counts as a failure.
        if (entry.read(out) != 0 || out.size() != entry.data.size()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * entry.data.size());
    // Stored size over original size; for example, 4 MiB stored for the 16 MiB input gives 0.25.
    state.counters["ratio"] = static_cast<double>(entry.layout.storedSize) / entry.data.size();
}
BENCHMARK(BM_ReadZlibEntry)->Unit(benchmark::kMillisecond);

// zlib's uncompress alone on the same stream, into a buffer allocated each time as the reader does.
void BM_ZlibUncompressOnly(benchmark::State& state) {
    OneEntry entry(tools::qpfpack::Method::Zlib);
    const Bytes& pack = entry.game.fs.file("/game/big.qpf");
    // Points at the entry's bytes inside the pack file, which are handed to uncompress as they
    // stand.
    const std::uint8_t* stream = pack.data() + entry.layout.dataOffset;
    for (auto _ : state) {
        Bytes out(entry.data.size());
        uLongf length = out.size();
        if (uncompress(out.data(), &length, stream, entry.layout.storedSize) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * entry.data.size());
}
BENCHMARK(BM_ZlibUncompressOnly)->Unit(benchmark::kMillisecond);

void BM_ReadStoredEntry(benchmark::State& state) {
    OneEntry entry(tools::qpfpack::Method::Stored);
    Bytes out;
    for (auto _ : state) {
        if (entry.read(out) != 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * entry.data.size());
}
BENCHMARK(BM_ReadStoredEntry)->Unit(benchmark::kMillisecond);

// The repair path: one damaged block in a 16 MiB stored entry.
void BM_ReadStoredEntryWithRepair(benchmark::State& state) {
    OneEntry entry(tools::qpfpack::Method::Stored);
    // Flips the lowest bit of one byte 5,000,000 bytes into the entry's data. The read must still
    // return 0, or the benchmark reports a failed repair.
    entry.game.fs.file("/game/big.qpf")[entry.layout.dataOffset + 5000000] ^= 1;
    Bytes out;
    for (auto _ : state) {
        if (entry.read(out) != 0) state.SkipWithError("repair failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * entry.data.size());
}
BENCHMARK(BM_ReadStoredEntryWithRepair)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
