// Saves through whole engine runs: one run saves, a later run of another game with the same --save-dir loads;
// the save folder a game chooses in qvsfs.dat.
#include <gtest/gtest.h>

#include "base/cp932.hpp"
#include "support/game_folder.hpp"
#include "support/run_headless.hpp"

namespace qalen::test {
namespace {

// Linear search for the first variable with this number. Returns nullptr when the run's report
// does not include it.
const ReportVariable* variable(const RunReport& report, std::int64_t number) {
    for (const ReportVariable& v : report.variables)
        if (v.number == number) return &v;
    return nullptr;
}

// The game saves three records (the whole score array, the name and DNO 3), then writes them all
// with one save to "slot1". It also stores the save folder from $105 in `folder`.
constexpr const char* kSavingGame = R"(
var int score[3] @1000
var text name @1001
var text folder @1002
var int:2 flags[2] @1003
SYSTEM_START:
    score[0] = 10
    score[2] = 30
    name = "セーブ"
    flags[1] = 4
    save dno=1, source=score[]
    save dno=2, source=name
    save dno=3, int2
    save file="slot1"
    folder = $105
    wait frames=1000
)";

// The game names the file three ways, "SLOT1.sd" and "slot1", and all of them must reach the same
// file. `after` is set only if the script gets past all three loads.
constexpr const char* kLoadingGame = R"(
var int score[3] @1000
var text name @1001
var text folder @1002
var int:2 flags[2] @1003
var int after @1004
SYSTEM_START:
    load file="SLOT1.sd", dno=1, target=score[]
    load file="slot1", dno=2, target=name
    load file="slot1", dno=3
    after = 1
    wait frames=1000
)";

TEST(SaveHeadless, ASaveMadeByOneRunLoadsInTheNextWithTheSameSaveFolder) {
    TempFolder saves;
    GameFolder first;
    first.writeConfiguration();
    first.writeScripts(kSavingGame);
    HeadlessRunOptions options;
    // Both runs use the same nested save folder. It is under a fresh temporary folder, so it does
    // not exist before the first run.
    options.saveDir = saves.host() / "deep" / "folder";
    const HeadlessRun saved = runHeadless(first.host(), 3, options);
    EXPECT_TRUE(saved.errors.empty());
    const ReportVariable* folder = variable(saved.report, 1002);
    ASSERT_NE(folder, nullptr);
    // The folder text uses backslashes and ends with a separator, whatever the host.
    EXPECT_TRUE(cp932::toUtf8(folder->texts.at(0)).ends_with("deep\\folder\\"))
        << cp932::toUtf8(folder->texts[0]);

    GameFolder second;
    second.writeConfiguration();
    second.writeScripts(kLoadingGame);
    const HeadlessRun loaded = runHeadless(second.host(), 3, options);
    EXPECT_TRUE(loaded.errors.empty());
    ASSERT_NE(variable(loaded.report, 1000), nullptr);
    // score[1] was never set, so it comes back as 0. The whole array survives the save and the
    // load.
    EXPECT_EQ(variable(loaded.report, 1000)->ints, (std::vector<std::int64_t>{10, 0, 30}));
    EXPECT_EQ(cp932::toUtf8(variable(loaded.report, 1001)->texts.at(0)), "セーブ");
    EXPECT_EQ(variable(loaded.report, 1003)->ints, (std::vector<std::int64_t>{0, 4}));
    EXPECT_EQ(variable(loaded.report, 1004)->ints, std::vector<std::int64_t>{1});
}

// The game reads the save folder ($105) and the choice ($112) and saves the choice, so the file
// lands in the chosen folder.
constexpr const char* kFolderGame = R"(
var text folder @1000
var int choice @1001
SYSTEM_START:
    folder = $105
    choice = $112
    save file="x", dno=1, source=choice
    wait frames=1000
)";

// qvsfs.dat is 32 little-endian words, and only word 21 varies from case to case. The value 7,
// like 0, gives choice 0 and the game's own save folder.
TEST(SaveHeadless, TheGameChoosesItsSaveFolder) {
    struct Case {
        std::uint32_t word21;
        std::int64_t choice;
        const char* below;  // where the save lands, below the test platform's home folder or the game
    };
    const std::vector<Case> cases = {
        {0, 0, "save/x.sd"},
        {7, 0, "save/x.sd"},
        {1, 1, "appdata/Harbinsel_SaveData/morivat7ob/save/x.sd"},
        {2, 2, "documents/Harbinsel_SaveData/morivat7ob/save/x.sd"},
        {3, 3, "documents/My Games/Harbinsel_SaveData/morivat7ob/save/x.sd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word21);
        GameFolder game;
        game.writeConfiguration();
        game.writeScripts(kFolderGame);
        ByteWriter choice;
        for (int word = 0; word < 32; ++word) choice.u32(word == 21 ? c.word21 : 0);
        game.write("qvsfs.dat", choice.take());
        const HeadlessRun run = runHeadless(game.host(), 2);
        EXPECT_TRUE(run.errors.empty());
        EXPECT_EQ(variable(run.report, 1001)->ints, std::vector<std::int64_t>{c.choice});
        const std::string folder = cp932::toUtf8(variable(run.report, 1000)->texts.at(0));
        // The file's location on disk is checked only for choice 0. The other cases are checked
        // only by the ending of the folder text.
        if (c.choice == 0) {
            EXPECT_EQ(folder, "save\\");
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(game.host().native()) / c.below));
        } else {
            EXPECT_TRUE(folder.ends_with("Harbinsel_SaveData\\morivat7ob\\save\\")) << folder;
        }
    }
}

}  // namespace
}  // namespace qalen::test
