// Games kept in folders whose names end in a double-byte character with the trail byte 0x5C ("表" is
// 0x95 0x5C): the folder texts scripts see, the program path and the lock names keep their final separator,
// and the game's files and packs are found there, so the game plays as it does in a folder named "hyou".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp932.hpp"
#include "core/engine.hpp"
#include "data/data_files.hpp"
#include "data/pack_format.hpp"
#include "data/support_libraries.hpp"
#include "qpfpack/pack_writer.hpp"
#include "support/game_folder.hpp"
#include "support/run_headless.hpp"

namespace qalen {
namespace {

// Reads the folder texts and the program path into variables, then idles.
constexpr const char* kFolderTextsGame = R"(
var text seen[3]
script "main.src"
SYSTEM_START:
    seen[0] = $103
    seen[1] = $104
    seen[2] = $12[0]
IDLE:
    wait frames=1
    goto IDLE
)";

std::string sjis(const std::string& utf8) {
    return cp932::fromUtf8(utf8).value();
}

// The game in its folder, either as loose files or as one pack holding them all.
void writeGame(const test::GameFolder& game, bool packed) {
    if (!packed) {
        game.writeConfiguration();
        game.writeScripts(kFolderTextsGame);
        return;
    }
    std::vector<tools::qpfpack::PackFileInput> files(1);
    files[0].name = "qvbin\\qvcfg.qbn";
    files[0].data = test::configurationImage({});
    for (const auto& [name, bytes] : test::assembledScriptFiles(kFolderTextsGame)) {
        tools::qpfpack::PackFileInput script;
        script.name = name;
        script.data = bytes;
        files.push_back(std::move(script));
    }
    data::PackNameCodec codec(DataKeys{});
    tools::qpfpack::BuiltPack built = tools::qpfpack::buildPack(files, codec, data::linkedSupportLibraries());
    ASSERT_TRUE(built.error.empty()) << built.error;
    game.write("data.qpf", built.bytes);
}

struct Played {
    test::HeadlessRun run;
    std::vector<std::string> seen;  // the script's variable, CP932
    std::string folderText;         // the game folder's text as scripts should see it
    std::string folderLock;
    bool releaseMode = false;
};

Played play(const std::string& utf8FolderName, bool packed) {
    test::GameFolder game(sjis(utf8FolderName));
    writeGame(game, packed);
    Played p;
    // Shown lower-cased, the name itself has no ASCII letters to change.
    p.folderText = cp932::toLowerAscii("z:" + cp932::slashesToBackslashes(sjis(game.folder().path()))) +
                   "\\" + sjis(utf8FolderName) + "\\";
    test::HeadlessRunOptions options;
    options.everyFrame = [&p](Engine& e) {
        p.folderLock = e.globals.folderMutexName;
        p.releaseMode = e.dataFiles->releaseMode();
    };
    p.run = test::runHeadless(game.host(), 3, options);
    for (const ReportVariable& v : p.run.report.variables)
        if (v.number == 1000) p.seen = v.texts;
    return p;
}

TEST(GameFolderNames, AFolderNameEndingInTrailByte5CPlaysAsAnAsciiOne) {
    for (bool packed : {false, true}) {
        const Played reference = play("hyou", packed);
        ASSERT_EQ(reference.run.report.frames, 3u);
        ASSERT_TRUE(reference.run.errors.empty());
        for (const char* name : {"ソ", "表", "能", "十", "予", "申", "構", "貼", "噂", "ゲーム表", "hyou"}) {
            SCOPED_TRACE(std::string(name) + (packed ? " packed" : " loose"));
            const Played p = play(name, packed);
            EXPECT_EQ(p.releaseMode, packed);  // the pack in the folder was found and holds the game
            EXPECT_EQ(p.run.report.frames, reference.run.report.frames);
            EXPECT_EQ(p.run.report.ended, reference.run.report.ended);
            EXPECT_TRUE(p.run.errors.empty());
            EXPECT_TRUE(p.run.messages.empty());
            EXPECT_EQ(p.run.lastFrame.pixels, reference.run.lastFrame.pixels);
            EXPECT_EQ(p.seen,
                      (std::vector<std::string>{p.folderText, p.folderText, p.folderText + "qalen.exe"}));
            // The folder lock's name turns each separator into ':', the last one too.
            EXPECT_TRUE(p.folderLock.ends_with(sjis(name) + ":")) << cp932::toUtf8(p.folderLock);
        }
    }
}

}  // namespace
}  // namespace qalen
