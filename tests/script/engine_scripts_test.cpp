// Games whose scripts run in the engine: the "SYSTEM" thread from "SYSTEM_START", threads in walk order, the
// system variables the engine answers, the pause while the main window is inactive, and the run report's
// variables.
#include <gtest/gtest.h>

#include "base/cp932.hpp"
#include "core/engine.hpp"
#include "display/display_service.hpp"
#include "support/game_folder.hpp"
#include "support/run_headless.hpp"

namespace qalen {
namespace {

const ReportVariable* variable(const RunReport& report, std::int64_t number) {
    for (const ReportVariable& v : report.variables)
        if (v.number == number) return &v;
    return nullptr;
}

class EngineScripts : public ::testing::Test {
  protected:
    // A game folder with the default configuration and the scripts of `qvasmSource`.
    void useScripts(const char* qvasmSource) {
        game.writeConfiguration();
        game.writeScripts(qvasmSource);
    }
    static platform::InputEvent focusEvent(platform::InputEvent::Type type) {
        platform::InputEvent event;
        event.type = type;
        return event;
    }
    test::GameFolder game;
};

// Two threads run one routine and log in every frame, each with its own mark (its first thread parameter):
// walk order puts the higher order key first. The SYSTEM thread reads the command line, its own name and the
// thread count.
constexpr const char* kThreadsGame = R"(
var int log[8]
var int n = 0
var text who[3]
var int roots = 0
var int argc = 0
var text arg1 = ""
var double half = 0.5
script "main.src"
SYSTEM_START:
    who[0] = $125
    argc = $13
    arg1 = $12[1]
    thread path="low", label="LOGGER", order=1, i1=1
    thread path="high", label="LOGGER", order=2, i1=2
    roots = $126
IDLE:
    wait frames=1
    goto IDLE
LOGGER:
    who[$67[1]] = $125
LOG_LOOP:
    if n < 8
        log[n] = $109 * 10 + $67[1]
        n += 1
    end
    wait frames=1
    goto LOG_LOOP
)";

TEST_F(EngineScripts, ThreadsRunInWalkOrderAndTheReportListsTheVariables) {
    useScripts(kThreadsGame);
    test::HeadlessRunOptions options;
    options.scriptArgs = {"first", "second"};
    const test::HeadlessRun run = test::runHeadless(game.host(), 6, options);
    ASSERT_TRUE(run.errors.empty()) << run.errors.front().text;
    EXPECT_EQ(run.report.ended, RunEnd::Frames);

    // Threads made in frame 1 first run in frame 2 (no run-now), the higher order key first.
    const ReportVariable* log = variable(run.report, 1000);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->dims, std::vector<std::int64_t>{8});
    EXPECT_EQ(log->ints, (std::vector<std::int64_t>{22, 21, 32, 31, 42, 41, 52, 51}));
    const ReportVariable* who = variable(run.report, 1002);
    ASSERT_NE(who, nullptr);
    EXPECT_EQ(who->texts, (std::vector<std::string>{"SYSTEM", "low", "high"}));
    // The unnamed thread, SYSTEM and the two new ones.
    EXPECT_EQ(variable(run.report, 1003)->ints, std::vector<std::int64_t>{4});
    EXPECT_EQ(variable(run.report, 1004)->ints, std::vector<std::int64_t>{2});
    EXPECT_EQ(variable(run.report, 1005)->texts, std::vector<std::string>{"first"});
    EXPECT_EQ(variable(run.report, 1006)->kind, ReportVariable::Kind::Double);
    EXPECT_EQ(variable(run.report, 1006)->doubles, std::vector<double>{0.5});
}

// The SYSTEM thread counts its frames and compares the script timer with the clock.
constexpr const char* kCountingGame = R"(
var int frames = 0
var int start = 0
var int elapsed = 0
var int timer = 0
script "main.src"
SYSTEM_START:
    start = $1[0]
    timer = $1[1]
    elapsed = timer
LOOP:
    frames += 1
    elapsed = $1[0] - start + timer
    timer = $1[1]
    wait frames=1
    goto LOOP
)";

TEST_F(EngineScripts, AnInactiveWindowPausesScriptsAndTheirTimersWhenNotRunningInTheBackground) {
    useScripts(kCountingGame);
    test::HeadlessRunOptions options;
    const platform::InputEvent deactivate = focusEvent(platform::InputEvent::Type::Deactivate);
    const platform::InputEvent activate = focusEvent(platform::InputEvent::Type::Activate);
    options.inputAtFrame = {{3, deactivate}};
    const std::uint64_t resumeAt = options.clockStartMs + 5000;
    options.inputAtTime = {{resumeAt, activate}};
    options.everyFrame = [](Engine& e) { e.display().state().runInBackground = 0; };
    const test::HeadlessRun run = test::runHeadless(game.host(), 6, options);
    ASSERT_TRUE(run.errors.empty()) << run.errors.front().text;

    // No frame was lost: the pause held the frame that met it until the window came back.
    EXPECT_EQ(variable(run.report, 1000)->ints, std::vector<std::int64_t>{6});
    EXPECT_GE(run.endClockMs, resumeAt);
    // The clock ran on through the pause; the script timer did not count it.
    const std::int64_t elapsed = variable(run.report, 1002)->ints[0];
    const std::int64_t timer = variable(run.report, 1003)->ints[0];
    EXPECT_GT(elapsed - timer, 4800);
    EXPECT_LT(timer, 200);
}

TEST_F(EngineScripts, APauseThatNeverEndsEndsAHeadlessRunWithItsBudget) {
    useScripts(kCountingGame);
    test::HeadlessRunOptions options;
    const platform::InputEvent deactivate = focusEvent(platform::InputEvent::Type::Deactivate);
    options.inputAtFrame = {{2, deactivate}};
    options.everyFrame = [](Engine& e) { e.display().state().runInBackground = 0; };
    const test::HeadlessRun run = test::runHeadless(game.host(), 5, options);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.report.ended, RunEnd::Frames);
    // The window goes inactive with the messages after frame 2; frame 3 holds in the pause until the budget
    // of five frames' time is spent.
    EXPECT_EQ(run.report.frames, 3u);
    EXPECT_EQ(variable(run.report, 1000)->ints, std::vector<std::int64_t>{2});
    EXPECT_GE(run.endClockMs, test::HeadlessRunOptions{}.clockStartMs + 5000);
}

TEST_F(EngineScripts, RunningInTheBackgroundIgnoresAnInactiveWindow) {
    useScripts(kCountingGame);
    test::HeadlessRunOptions options;
    const platform::InputEvent deactivate = focusEvent(platform::InputEvent::Type::Deactivate);
    options.inputAtFrame = {{2, deactivate}};
    const test::HeadlessRun run = test::runHeadless(game.host(), 6, options);
    ASSERT_TRUE(run.errors.empty());
    EXPECT_EQ(variable(run.report, 1000)->ints, std::vector<std::int64_t>{6});
    EXPECT_LT(run.endClockMs, options.clockStartMs + 1000);
}

TEST_F(EngineScripts, AGameWithoutItsStartLabelStopsAtStartUp) {
    useScripts("script \"main.src\"\nELSEWHERE:\n    wait frames=1\n");
    const test::HeadlessRun run = test::runHeadless(game.host(), 3);
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors.front().code, 108180);
    EXPECT_NE(run.errors.front().text.find("SYSTEM_START"), std::string::npos);
    EXPECT_EQ(run.report.ended, RunEnd::Error);
    EXPECT_EQ(run.report.frames, 0u);
}

// The math command's random numbers come from a generator seeded with the millisecond clock at start-up.
TEST_F(EngineScripts, RandomNumbersFollowTheClockAtStartUp) {
    useScripts(R"(
var int r[4]
script "main.src"
SYSTEM_START:
    math target=r[0], a=0, b=1000000, random
    math target=r[1], a=0, b=1000000, random
    math target=r[2], a=0, b=1000000, random
    math target=r[3], a=0, b=1000000, random
IDLE:
    wait frames=1
    goto IDLE
)");
    auto draws = [&](std::uint64_t clockStart) {
        test::HeadlessRunOptions options;
        options.clockStartMs = clockStart;
        const test::HeadlessRun run = test::runHeadless(game.host(), 1, options);
        EXPECT_TRUE(run.errors.empty());
        return variable(run.report, 1000)->ints;
    };
    const std::vector<std::int64_t> first = draws(1'000'000);
    EXPECT_EQ(draws(1'000'000), first);
    EXPECT_NE(draws(2'000'000), first);
}

// A system variable of a part of the engine that does not exist yet reads 0 and says so, once per part.
TEST_F(EngineScripts, ReadingAnUnavailableSystemVariableIsNoticedOnce) {
    useScripts(R"(
var int key = 7
script "main.src"
SYSTEM_START:
    key = $132
    key += $132
    wait frames=1
    goto SYSTEM_START
)");
    const test::HeadlessRun run = test::runHeadless(game.host(), 3);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(variable(run.report, 1000)->ints, std::vector<std::int64_t>{0});
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_NE(run.messages[0].text.find(cp932::fromUtf8("システム変数 132", '?').value_or("")),
              std::string::npos);
}

// The system variables the engine's own state answers, read by a script and compared with that state.
TEST_F(EngineScripts, TheEngineAnswersTheSystemVariablesOfItsOwnState) {
    useScripts(R"(
var int values[12]
var text folders[4]
script "main.src"
SYSTEM_START:
    values[0] = $3
    values[1] = $4
    values[2] = $5
    values[3] = $6
    values[4] = $7
    values[5] = $9
    values[6] = $11
    values[7] = $114
    values[8] = $115
    values[9] = $116
    values[10] = $121
    values[11] = $2
    folders[0] = $103
    folders[1] = $104
    folders[2] = $106
    folders[3] = $107
IDLE:
    wait frames=1
    goto IDLE
)");
    std::vector<std::int64_t> expected;
    std::vector<std::string> expectedFolders;
    test::HeadlessRunOptions options;
    options.everyFrame = [&](Engine& e) {
        const EngineGlobals& g = e.globals;
        expected = {g.directXVersion,
                    0,
                    0,
                    0,
                    0,
                    g.gameFolderReadOnly,
                    e.config.developmentMode,
                    g.desktopBits,
                    g.desktopWidth,
                    g.desktopHeight,
                    e.userSettings.scriptSwitch,
                    g.osVersionCode};
        expectedFolders = {g.exeFolder, e.paths.currentFolder(), g.appDataPath, g.documentsPath};
    };
    const test::HeadlessRun run = test::runHeadless(game.host(), 2, options);
    ASSERT_TRUE(run.errors.empty());
    // No part of the engine that is missing was asked for.
    EXPECT_TRUE(run.messages.empty());
    std::vector<std::int64_t> values = variable(run.report, 1000)->ints;
    // Memory: total, load in percent, available; a 32-bit program never sees more than 4 GiB - 1.
    EXPECT_GT(values[2], 0);
    EXPECT_LE(values[2], 0xFFFFFFFFLL);
    EXPECT_GE(values[3], 0);
    EXPECT_LE(values[3], 100);
    EXPECT_LE(values[4], values[2]);
    values[2] = values[3] = values[4] = 0;
    EXPECT_EQ(values, expected);
    EXPECT_EQ(variable(run.report, 1001)->texts, expectedFolders);
    EXPECT_GT(expected[8], 0) << "the headless desktop has a size";
    EXPECT_GT(expected[9], 0);
}

}  // namespace
}  // namespace qalen
