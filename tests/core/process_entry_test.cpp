/*
 * Drives runEngine on a test platform with a virtual clock and checks how runs start and end. The
 * tests cover a normal frame run, start-up arguments that quit early, refusals for an old system,
 * a missing window or compiler, window close and quit handling, and the single-instance locks. The
 * ProcessEntry fixture gives each test a game folder, a platform and a recording sink, and its
 * options helper fills in the folder, the frame limit and the script arguments. Each test builds
 * an Engine, runs it, then inspects the globals, process.ended and the sink's messages.
 */
#include "core/process_entry.hpp"

#include <gtest/gtest.h>

#include "core/engine.hpp"
#include "core/startup_rules.hpp"
#include "display/display_service.hpp"
#include "graphics/layer_service.hpp"
#include "sound/sound_service.hpp"
#include "support/game_folder.hpp"
#include "support/recording_message_sink.hpp"
#include "support/test_platform.hpp"

namespace qalen {
namespace {

// A desktop on which no window can be opened.
class NoWindows : public platform::Display {
  public:
    // Failing here is what makes creating the main window fail. The other members only accept
    // calls or return empty values.
    bool createWindow(int, const std::string&, int, int, const platform::WindowStyle&) override {
        return false;
    }
    void destroyWindow(int) override {}
    void setTitle(int, const std::string&) override {}
    void setClientSize(int, int, int) override {}
    void setPosition(int, int, int) override {}
    void setStyle(int, const platform::WindowStyle&) override {}
    void show(int, bool) override {}
    void activate(int) override {}
    void minimize(int) override {}
    bool setFullScreen(int, bool, const platform::DisplayMode*) override { return false; }
    platform::WindowState state(int) const override { return {}; }
    void present(int, const std::uint8_t*, int, int, int, int, int) override {}
    platform::BgraImage lastFrame(int) const override { return {}; }
    // One default monitor is returned, so code that asks for monitors still finds an entry.
    std::vector<platform::MonitorInfo> monitors() const override { return {platform::MonitorInfo{}}; }
    std::vector<platform::DisplayMode> displayModes() const override { return {}; }
    void setCursorVisible(bool) override {}
    void setCursorPosition(int, int, int) override {}
};

class ProcessEntry : public ::testing::Test {
  protected:
    test::GameFolder game;
    test::TestPlatform platform;
    testing::RecordingMessageSink sink;

    // frames becomes the frame limit at which the run ends with RunEnd::Frames.
    EngineOptions options(std::uint64_t frames, std::vector<std::string> args = {}) {
        EngineOptions o;
        o.gameFolder = game.host();
        o.frameLimit = frames;
        o.scriptArgs = std::move(args);
        return o;
    }
    // Captions are converted to UTF-8 so they can be compared with the UTF-8 literals in the
    // tests.
    std::vector<std::string> messageCaptions() const {
        std::vector<std::string> out;
        for (const auto& m : sink.messages) out.push_back(cp932::toUtf8(m.caption));
        return out;
    }
};

TEST_F(ProcessEntry, ACompiledFolderRunsItsFramesOnTheVirtualClock) {
    game.writeConfiguration();
    Engine engine(platform, sink, options(120, {"one", "two"}));
    EXPECT_EQ(runEngine(engine), 0);
    EXPECT_EQ(engine.process.ended, RunEnd::Frames);
    EXPECT_EQ(engine.globals.frameCount, 120u);
    EXPECT_TRUE(sink.messages.empty());
    // The first frame has no reference time and does not wait; 119 more take 1983 ms at 60 per second.
    EXPECT_EQ(platform.clock->nowMs(), 10000u + 1983);
    EXPECT_EQ(engine.globals.args[1], "one");
    EXPECT_EQ(engine.globals.args[2], "two");
    // Argument slots with no script argument hold empty texts.
    EXPECT_EQ(engine.globals.args[3], "");
    // Slot 0 holds the program path, built from the executable folder and "qalen.exe".
    EXPECT_EQ(engine.globals.args[0], engine.globals.exeFolder + "qalen.exe");
    EXPECT_EQ(engine.globals.exeFolder.substr(0, 3), "z:\\");
    EXPECT_EQ(engine.globals.exeFolder.back(), '\\');
    EXPECT_TRUE(platform.testLocks->taken.empty());   // headless runs take no single-instance locks
    EXPECT_TRUE(platform.display->state(0).visible);  // kept for the screenshot
    // Start-up created the first layer window, sound node and menu.
    EXPECT_NE(engine.layers().tree().find_node("W0", true), nullptr);
    EXPECT_NE(engine.sound().tree().find_node("S0", true), nullptr);
    EXPECT_NE(engine.display().menus().find_node("M0", true), nullptr);
}

// Nothing is written to the game folder, so start-up finds neither a pack nor a compiled
// configuration.
TEST_F(ProcessEntry, WithoutPacksOrCompiledFilesTheLibraryNoticesShowAndTheRunStops) {
    Engine engine(platform, sink, options(10));
    EXPECT_EQ(runEngine(engine), 0);
    EXPECT_EQ(engine.process.ended, RunEnd::Quit);
    EXPECT_EQ(engine.globals.frameCount, 0u);
    EXPECT_EQ(messageCaptions(), std::vector<std::string>{"License Information"});
}

TEST_F(ProcessEntry, AConfiguredCompilerCannotBeStartedYet) {
    EngineOptions o = options(10);
    o.compiler = HostPath("/usr/bin/compiler");
    Engine engine(platform, sink, o);
    runEngine(engine);
    ASSERT_EQ(sink.messages.size(), 1u);
    // The message text is compared exactly after conversion from CP932.
    EXPECT_EQ(cp932::toUtf8(sink.messages[0].text), "QA-LENコンパイラを起動できませんでした。");
    EXPECT_EQ(engine.globals.frameCount, 0u);
}

TEST_F(ProcessEntry, ArgumentsThatEndStartUpQuietly) {
    struct Case {
        const char* argument;
        std::vector<std::string> captions;
    };
    // "/info" matches in either case. Every argument ends the run before any frame is drawn.
    const Case cases[] = {
        {"/info", {"License Information"}},
        {"/INFO", {"License Information"}},
        {"/qvcfg", {}},  // the external settings program does not exist here
    };
    for (const Case& c : cases) {
        // The sink is shared by every case, so it is cleared first and each case's captions are
        // checked on their own.
        sink.messages.clear();
        game.writeConfiguration();
        Engine engine(platform, sink, options(10, {c.argument}));
        EXPECT_EQ(runEngine(engine), 0);
        EXPECT_EQ(engine.process.ended, RunEnd::Quit) << c.argument;
        EXPECT_EQ(engine.globals.frameCount, 0u) << c.argument;
        EXPECT_EQ(messageCaptions(), c.captions) << c.argument;
    }
}

TEST_F(ProcessEntry, OldSystemsAreRefused) {
    game.writeConfiguration();
    EngineOptions o = options(10);
    // A build number of 950 is refused.
    o.osBuildNumber = 950;
    Engine engine(platform, sink, o);
    runEngine(engine);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(cp932::toUtf8(sink.messages[0].caption), "エラー");
    EXPECT_EQ(cp932::toUtf8(sink.messages[0].text), "Windows95/NT3.5/NT4 では起動できません。");
    // The version code is recorded before the refusal.
    EXPECT_EQ(engine.globals.osVersionCode, 1);
    EXPECT_EQ(engine.globals.frameCount, 0u);
}

TEST_F(ProcessEntry, AMainWindowThatCannotBeCreatedStopsStartUp) {
    game.writeConfiguration();
    // The display is replaced before the Engine is built, so start-up uses NoWindows.
    platform.display = std::make_unique<NoWindows>();
    Engine engine(platform, sink, options(10));
    runEngine(engine);
    ASSERT_EQ(sink.messages.size(), 1u);
    // The caption is plain ASCII and is compared without conversion.
    EXPECT_EQ(sink.messages[0].caption, "Error No.0001");
    EXPECT_EQ(cp932::toUtf8(sink.messages[0].text), "ウィンドウが生成できませんでした。");
    EXPECT_EQ(engine.globals.frameCount, 0u);
}

TEST_F(ProcessEntry, ClosingTheWindowEndsTheRunAsClosed) {
    game.writeConfiguration();
    platform::InputEvent close;
    close.type = platform::InputEvent::Type::Close;
    // The close event is queued before the engine exists, so the first poll of input reads it.
    platform.injectedInput->push(close);
    Engine engine(platform, sink, options(100));
    runEngine(engine);
    EXPECT_EQ(engine.process.ended, RunEnd::Closed);
    EXPECT_EQ(engine.globals.frameCount, 0u);  // the close arrived before the first frame
}

TEST_F(ProcessEntry, AQuitAfterOnlyTheWindowWasClosedStillEndsTheRun) {
    // Closing only the window never posts the quit message, so a later quit must end the loop by itself.
    game.writeConfiguration();
    Engine engine(platform, sink, options(100));
    // On frame 1 the hook sets the window to close alone and posts the close command. On the next
    // frame it asks to quit.
    engine.frameWorkHook = [](Engine& e) {
        if (e.globals.frameCount == 1) {
            e.display().state().windows[0].closeMode = display::CloseMode::WindowOnly;
            e.messageQueue.post(WM_SYSCOMMAND, 0, SC_CLOSE);
        } else {
            e.requestQuit();
        }
    };
    runEngine(engine);
    EXPECT_EQ(engine.process.ended, RunEnd::Quit);
    EXPECT_EQ(engine.globals.frameCount, 2u);
    // A run to the 100-frame limit would take far longer on the virtual clock, so this shows the
    // quit ended the loop at once.
    EXPECT_LT(platform.clock->nowMs(), 10000u + 100);
}

TEST_F(ProcessEntry, OneCopyPerGameWithADisplay) {
    game.writeConfiguration();
    // Every platform built by the lambda shares this set, so locks held by one run are seen by the
    // next as if another process held them.
    auto locks = std::make_shared<std::set<std::string>>();
    auto run = [&](const test::GameFolder& folder, std::uint64_t& frames, std::vector<std::string>& taken) {
        test::TestPlatform p(test::TestPlatformOptions::withDisplay(locks));
        EngineOptions o = options(3);
        o.gameFolder = folder.host();
        Engine engine(p, sink, o);
        EXPECT_EQ(runEngine(engine), 0);
        frames = engine.globals.frameCount;
        taken = p.testLocks->taken;
        return std::make_pair(engine.globals.instanceName, engine.globals.folderMutexName);
    };
    std::uint64_t frames = 0;
    std::vector<std::string> taken;
    const auto [instanceName, folderName] = run(game, frames, taken);
    EXPECT_EQ(frames, 3u);
    // The start-up lock, the instance lock, then the folder lock that replaces it; all released at the end.
    EXPECT_EQ(taken, (std::vector<std::string>{"qa-len1", instanceName, folderName}));
    // The instance lock's name holds no backslash.
    EXPECT_EQ(instanceName.find('\\'), std::string::npos);
    // An empty set shows that the run released every lock it took.
    EXPECT_TRUE(locks->empty());

    // Another copy of this game is running: this one ends at once, quietly.
    locks->insert(instanceName);
    // The instance name for this folder is already held, so the run ends before any frame.
    run(game, frames, taken);
    EXPECT_EQ(frames, 0u);
    EXPECT_TRUE(sink.messages.empty());
    // A game in another folder starts.
    test::GameFolder other;
    other.writeConfiguration();
    run(other, frames, taken);
    EXPECT_EQ(frames, 3u);
    // Another copy is starting up anywhere: wait for the next attempt.
    locks->insert("qa-len1");
    run(other, frames, taken);
    EXPECT_EQ(frames, 0u);
}

}  // namespace
}  // namespace qalen
