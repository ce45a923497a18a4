// A game's compiled set found by the data-file lookup, loose in the game folder or in a pack.
#include "script/data_file_script_source.hpp"
#include "base/error_codes.hpp"

#include <gtest/gtest.h>

#include "data/memory_file_system.hpp"
#include "data/support_libraries.hpp"
#include "qpfpack/pack_writer.hpp"
#include "qvasm/qvasm.hpp"
#include "script/compiled_set_fixture.hpp"

namespace qalen {
namespace {

// Game folder inside the in-memory file system; addPack writes its pack directly under it.
constexpr const char* kGame = "/game";

// A game folder in memory and the lookup over it.
struct Game {
    test::MemoryFileSystem fs;
    test::RecordingErrors errors;
    DataKeys keys;
    data::SupportLibraries libs = data::linkedSupportLibraries();
    // Built from fs, so it must stay declared after fs.
    HostPathMapper paths{fs};
    // Empty until start builds the lookup, which is why the tests check it before use.
    std::optional<data::DataFiles> files;

    void addLoose(const std::string& name, const Bytes& bytes) {
        std::string path = kGame;
        path += '/';
        // Set names use backslashes, as in qvbin\qvc.qbn; each one becomes a forward slash in the
        // file's path under kGame.
        for (char c : name) path += c == '\\' ? '/' : c;
        fs.addFile(path, bytes);
    }
    void addPack(const qvasm::FileMap& set) {
        std::vector<tools::qpfpack::PackFileInput> entries;
        for (const auto& [name, bytes] : set) {
            tools::qpfpack::PackFileInput entry;
            entry.name = name;
            entry.data = bytes;
            entries.push_back(std::move(entry));
        }
        const data::PackNameCodec codec(keys);
        // Pack names are encoded with the same keys the lookup receives in start.
        fs.addFile("/game/data.qpf", tools::qpfpack::buildPack(entries, codec, libs, {}).bytes);
    }
    void start() {
        fs.addFolder(kGame);
        paths.setGameFolder(HostPath(kGame));
        // start has to follow addLoose or addPack, so the files exist when the lookup and its pack
        // set are built.
        files.emplace(fs, paths, errors, libs, keys);
        ASSERT_EQ(files->buildPackSet(), 0);
    }
};

TEST(DataFileScriptSource, LoadsASetFromTheFolderOrFromAPack) {
    const qvasm::Assembly set = qvasm::assembleToMemory(
        "var int n = 4\nscript \"main.src\"\nSYSTEM_START:\n    n = n + 1\n    goto SYSTEM_START\n");
    ASSERT_TRUE(set.ok) << set.errorText();
    // The same assembled set is loaded once as loose files and once from a pack, and both must
    // give the same result.
    for (bool packed : {false, true}) {
        Game game;
        if (packed) {
            game.addPack(set.files);
        } else {
            for (const auto& [name, bytes] : set.files) game.addLoose(name, bytes);
        }
        game.start();
        ASSERT_TRUE(game.files);

        test::LoaderParts parts;
        DataFileScriptSource source(*game.files);
        ScriptLoader loader({source, parts.log, parts.variables, parts.evaluator, parts.hooks},
                            test::testKey());
        // The hooks need to reach the loader, so the pointer is set after construction and before
        // loadAll.
        parts.hooks.loader = &loader;
        ASSERT_TRUE(loader.loadAll()) << packed;
        EXPECT_TRUE(game.errors.errors.empty());
        const ScriptImage* main = parts.hooks.systemScript;
        ASSERT_NE(main, nullptr);
        // The increment and the goto; the goto's jump target must already be resolved by loading.
        EXPECT_EQ(main->instructionCount(), 2u);
        EXPECT_TRUE(main->arguments(main->instruction(1))[0].jumpResolved());
    }
}

TEST(DataFileScriptSource, AMissingFileIsReportedByTheLookup) {
    Game game;
    game.start();
    ASSERT_TRUE(game.files);
    DataFileScriptSource source(*game.files);
    // The folder is empty, so the load returns false and the lookup reports kFileMissing to the
    // game's error sink.
    EXPECT_FALSE(source.load("qvbin\\qvc.qbn"));
    EXPECT_EQ(game.errors.codes(), std::vector<int>{error_code::kFileMissing});
}

}  // namespace
}  // namespace qalen
