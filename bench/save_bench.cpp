// Save data speed: saving and loading a full-HD layer, a 4,000,000-element integer array and 100,000 texts,
// bundling 500 memory rows, and rebuilding a 50-record file of 20 MB. Each save or load stands beside the
// library it spends its time in (zlib or Snappy on the same payload), so the figures show what the save data
// adds. Files live in an in-memory file system: no disk time.
#include <benchmark/benchmark.h>
#include <snappy-c.h>
#include <zlib.h>

#include <random>

#include "../tests/data/memory_file_system.hpp"
#include "platform/headless/desktop_fakes.hpp"
#include "platform/memory_registry.hpp"
#include "save/layer_payload.hpp"
#include "save/save_commands.hpp"
#include "save/save_service.hpp"
#include "save/variable_payload.hpp"

namespace {

using namespace qalen;

// Counts reports instead of showing them, keeping the base class's other report overloads visible
// through the using declaration.
class NullErrors : public ErrorReporter {
  public:
    using ErrorReporter::report;
    void report(int, const std::vector<ErrorArg>&, bool) override { ++count; }
    int count = 0;
};

// Counts messages and reports a fixed 800 × 600 main window.
class NullScreen : public ScreenAccess {
  public:
    void showMessage(const std::string&, const std::string&) override { ++count; }
    int mainWindowWidth() override { return 800; }
    int mainWindowHeight() override { return 600; }
    int count = 0;
};

// Hands out the same picture for any layer name and keeps whatever a load passes in. A load
// therefore overwrites the picture that later saves use.
class OneLayer : public save::LayerAccess {
  public:
    std::optional<save::LayerPicture> picture(std::string_view) override { return layer; }
    bool replaceWithPicture(std::string_view, save::LayerPicture picture) override {
        layer = std::move(picture);
        return true;
    }
    save::LayerPicture layer;
};

// A picture with smooth gradients and some noise, as a rendered scene would compress.
save::LayerPicture scenePicture(int width, int height) {
    // Four bytes per pixel: 1920 × 1080 × 4 = 8,294,400 bytes for full HD.
    save::LayerPicture p{width, height, Bytes(static_cast<std::size_t>(width) * 4 * height)};
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = &p.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            // At x = 1919 this channel is 239 plus up to 3 of noise. The other channels peak at
            // 1079 / 5 = 215 and (1919 + 1079) / 12 = 249, so no value wraps past 255.
            px[0] = static_cast<std::uint8_t>(x / 8 + (random() & 3));
            px[1] = static_cast<std::uint8_t>(y / 5);
            px[2] = static_cast<std::uint8_t>((x + y) / 12);
            px[3] = 255;
        }
    return p;
}

// Members are built in declaration order. `files` precedes the path mapper and the save service
// that take it, and `vars` precedes the context that refers to it.
struct SaveBench {
    test::MemoryFileSystem files;
    platform::FixedSpecialFolders folders{HostPath("/home")};
    platform::MemoryRegistry registry;
    data::SupportLibraries libraries = data::linkedSupportLibraries();
    HostPathMapper paths{files};
    save::SaveService saves{files, folders, &registry, libraries};
    OneLayer layers;
    NullErrors errors;
    NullScreen screen;
    Variables vars{errors};
    save::CommandContext context{vars, errors, screen, "save"};

    SaveBench() {
        files.addFolder("/game");
        paths.setGameFolder(HostPath("/game"));
        saves.readSaveFolderChoice(HostPath("/game"), HostPath(), paths);
        saves.setLayerAccess(layers);
        // Creates the slots before any benchmark defines variables 1000 and 1001.
        vars.createSlots(1100);
    }
    // Builds a save request for record `dno` of file "f", optionally taking the layer "bg". A
    // nonzero result throws, which ends the benchmark run.
    void save(std::int64_t dno, std::optional<VariableRef> source, bool layer = false,
              std::string file = "f") {
        save::SaveRequest r;
        r.fileName = save::NamedArgument<std::string>{file, "file"};
        r.dno = save::NamedArgument<std::int64_t>{dno, "dno"};
        r.source = source;
        if (layer) r.layer = "bg";
        if (save::runSave(r, saves, context) != 0) throw std::runtime_error("save failed");
    }
    void load(std::int64_t dno, std::optional<VariableRef> target, bool layer = false) {
        save::LoadRequest r;
        r.fileName = save::NamedArgument<std::string>{"f", "file"};
        r.dno = save::NamedArgument<std::int64_t>{dno, "dno"};
        r.target = target;
        if (layer) r.layer = "bg";
        if (save::runLoad(r, saves, context) != 0) throw std::runtime_error("load failed");
    }
    // Deletes f.sd in the save folder, the same path the rebuild benchmark measures, so each timed
    // save starts without an existing file.
    void removeFile() { files.removeFile(saves.folder() / "f.sd"); }
};

// compressBound gives the worst-case size. The output is trimmed to the length compress2 reports,
// and its return code is not checked.
Bytes zlibLevel(const Bytes& payload, int level) {
    uLongf length = compressBound(payload.size());
    Bytes out(length);
    compress2(out.data(), &length, payload.data(), payload.size(), level);
    out.resize(length);
    return out;
}

// Sized by snappy's maximum and then trimmed to the written length. The return code is not
// checked.
Bytes snappyOf(const Bytes& payload) {
    std::size_t length = snappy_max_compressed_length(payload.size());
    Bytes out(length);
    snappy_compress(reinterpret_cast<const char*>(payload.data()), payload.size(),
                    reinterpret_cast<char*>(out.data()), &length);
    out.resize(length);
    return out;
}

// --- a full-HD layer: zlib at level 9 ---

void BM_SaveLayer1080p(benchmark::State& state) {
    SaveBench b;
    b.layers.layer = scenePicture(1920, 1080);
    for (auto _ : state) {
        b.removeFile();
        b.save(1, std::nullopt, true);
    }
    // Counts the raw 8,294,400 pixel bytes per iteration, the same figure the zlib reference uses.
    state.SetBytesProcessed(state.iterations() * 1920 * 1080 * 4);
}
BENCHMARK(BM_SaveLayer1080p)->Unit(benchmark::kMillisecond);

void BM_ZlibLevel9Layer1080pReference(benchmark::State& state) {
    // Compresses the same encoded payload bytes that the layer save produces, so the two figures
    // can be set against each other.
    const Bytes payload = save::encodeLayerPayload(scenePicture(1920, 1080));
    for (auto _ : state) benchmark::DoNotOptimize(zlibLevel(payload, 9));
    state.SetBytesProcessed(state.iterations() * 1920 * 1080 * 4);
}
BENCHMARK(BM_ZlibLevel9Layer1080pReference)->Unit(benchmark::kMillisecond);

void BM_LoadLayer1080p(benchmark::State& state) {
    SaveBench b;
    b.layers.layer = scenePicture(1920, 1080);
    // Saved once before the loop, so every timed load reads the same record back.
    b.save(1, std::nullopt, true);
    for (auto _ : state) b.load(1, std::nullopt, true);
    state.SetBytesProcessed(state.iterations() * 1920 * 1080 * 4);
}
BENCHMARK(BM_LoadLayer1080p)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompressLayer1080pReference(benchmark::State& state) {
    const Bytes payload = save::encodeLayerPayload(scenePicture(1920, 1080));
    const Bytes packed = zlibLevel(payload, 9);
    Bytes out(payload.size());
    for (auto _ : state) {
        uLongf length = out.size();
        uncompress(out.data(), &length, packed.data(), packed.size());
    }
    state.SetBytesProcessed(state.iterations() * 1920 * 1080 * 4);
}
BENCHMARK(BM_ZlibUncompressLayer1080pReference)->Unit(benchmark::kMillisecond);

// --- 4,000,000 integers and 100,000 texts: Snappy ---

void defineIntegers(Variables& vars) {
    vars.defineInteger(1000, 1, Dimensions{4'000'000}, 0);
    VariableRecord& v = *vars.find(1000);
    // Values run 0, 3, …, 2997 and repeat every 1000 elements, which compresses well.
    for (std::size_t i = 0; i < v.integers.size(); ++i)
        v.integers[i] = static_cast<std::int64_t>(i % 1000) * 3;
}

void defineTexts(Variables& vars) {
    vars.defineText(1001, 1, Dimensions{100'000}, "");
    VariableRecord& v = *vars.find(1001);
    for (std::size_t i = 0; i < v.texts.size(); ++i)
        v.texts[i] = std::string(90, 'a') + std::to_string(1'000'000'000 + i);
}

void BM_SaveIntegers4M(benchmark::State& state) {
    SaveBench b;
    defineIntegers(b.vars);
    for (auto _ : state) {
        b.removeFile();
        b.save(1, VariableRef{1000, 0, 0, true});
    }
    // 4,000,000 elements × 8 bytes of std::int64_t = 32,000,000 bytes.
    state.SetBytesProcessed(state.iterations() * 32'000'000);
}
BENCHMARK(BM_SaveIntegers4M)->Unit(benchmark::kMillisecond);

void BM_LoadIntegers4M(benchmark::State& state) {
    SaveBench b;
    defineIntegers(b.vars);
    b.save(1, VariableRef{1000, 0, 0, true});
    for (auto _ : state) b.load(1, VariableRef{1000, 0, 0, true});
    state.SetBytesProcessed(state.iterations() * 32'000'000);
}
BENCHMARK(BM_LoadIntegers4M)->Unit(benchmark::kMillisecond);

void BM_SnappyIntegers4MReference(benchmark::State& state) {
    SaveBench b;
    defineIntegers(b.vars);
    Bytes payload;
    save::encodeVariable(*b.vars.find(1000), payload);
    for (auto _ : state) benchmark::DoNotOptimize(snappyOf(payload));
    state.SetBytesProcessed(state.iterations() * 32'000'000);
}
BENCHMARK(BM_SnappyIntegers4MReference)->Unit(benchmark::kMillisecond);

void BM_SaveTexts100k(benchmark::State& state) {
    SaveBench b;
    defineTexts(b.vars);
    for (auto _ : state) {
        b.removeFile();
        b.save(1, VariableRef{1001, 0, 0, true});
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_SaveTexts100k)->Unit(benchmark::kMillisecond);

void BM_LoadTexts100k(benchmark::State& state) {
    SaveBench b;
    defineTexts(b.vars);
    b.save(1, VariableRef{1001, 0, 0, true});
    for (auto _ : state) b.load(1, VariableRef{1001, 0, 0, true});
    state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_LoadTexts100k)->Unit(benchmark::kMillisecond);

void BM_SnappyTexts100kReference(benchmark::State& state) {
    SaveBench b;
    defineTexts(b.vars);
    Bytes payload;
    save::encodeVariable(*b.vars.find(1001), payload);
    for (auto _ : state) benchmark::DoNotOptimize(snappyOf(payload));
    state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_SnappyTexts100kReference)->Unit(benchmark::kMillisecond);

// --- 500 memory rows of 50 KB bundled: zlib at level 1 ---

void fillRows(save::MemoryRows& rows) {
    std::mt19937 random(3);
    for (Bytes& row : rows) {
        row.resize(50 * 1024);
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<std::uint8_t>(i % 61 + (random() % 4));
    }
}

void BM_BundleRows500x50KB(benchmark::State& state) {
    SaveBench b;
    fillRows(b.saves.rows());
    save::SaveRequest r;
    r.row = save::NamedArgument<std::int64_t>{save::kBundleRow, "row"};
    for (auto _ : state) {
        b.saves.discardPending();
        // Unlike SaveBench::save, the result here is ignored, so a failing bundle does not stop
        // the benchmark.
        save::runSave(r, b.saves, b.context);
    }
    // 500 rows × 51,200 bytes = 25,600,000 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * 500 * 50 * 1024);
}
BENCHMARK(BM_BundleRows500x50KB)->Unit(benchmark::kMillisecond);

void BM_ZlibLevel1RowsReference(benchmark::State& state) {
    auto rows = std::make_unique<save::MemoryRows>();
    fillRows(*rows);
    for (auto _ : state)
        for (const Bytes& row : *rows) benchmark::DoNotOptimize(zlibLevel(row, 1));
    state.SetBytesProcessed(state.iterations() * 500 * 50 * 1024);
}
BENCHMARK(BM_ZlibLevel1RowsReference)->Unit(benchmark::kMillisecond);

// --- a rebuild of a 50-record file of 20 MB ---

void BM_Rebuild50Records20MB(benchmark::State& state) {
    SaveBench b;
    std::mt19937 random(5);
    // 50 records × 400,000 bytes gives the file its 20 MB.
    b.vars.defineInteger(1000, 1, Dimensions{50'000}, 0);  // 400 KB of incompressible numbers
    for (std::int64_t dno = 1; dno <= 50; ++dno) {
        for (std::int64_t& v : b.vars.find(1000)->integers)
            v = static_cast<std::int64_t>(random()) << 20 | random();
        b.save(dno, VariableRef{1000, 0, 0, true});
    }
    b.vars.defineInteger(1001, 0, {}, 1);
    // Each iteration re-saves record 25, in the middle of the file, from a single-value variable,
    // so the file is rebuilt around one small record.
    for (auto _ : state) b.save(25, VariableRef{1001, 0, 0, false});
    // The file's size in bytes divided by 10^6, read after the last rebuild.
    state.counters["file MB"] = static_cast<double>(b.files.stat(b.saves.folder() / "f.sd")->size) / 1e6;
}
BENCHMARK(BM_Rebuild50Records20MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
