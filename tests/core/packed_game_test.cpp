// Games that run from packs: packs in the game folder, and a single-file game appended to the executable.
#include <gtest/gtest.h>

#include <fstream>

#include "core/engine.hpp"
#include "core/process_entry.hpp"
#include "data/data_files.hpp"
#include "data/elf_fixture.hpp"
#include "display/display_service.hpp"
#include "qpfpack/pack_writer.hpp"
#include "support/game_folder.hpp"
#include "support/recording_message_sink.hpp"
#include "support/test_platform.hpp"

namespace qalen {
namespace {

// The file names go through a codec built from `keys` and the scripts come from
// test::idleScriptFiles with the same keys. A reader holding other keys therefore cannot find the
// configuration.
Bytes packHoldingConfiguration(const DataKeys& keys = {}) {
    data::PackNameCodec codec(keys);
    std::vector<tools::qpfpack::PackFileInput> files(1);
    files[0].name = "qvbin\\qvcfg.qbn";
    files[0].data = test::configurationImage({});
    for (const auto& [name, bytes] : test::idleScriptFiles(keys)) {
        tools::qpfpack::PackFileInput script;
        script.name = name;
        script.data = bytes;
        files.push_back(std::move(script));
    }
    tools::qpfpack::BuiltPack built = tools::qpfpack::buildPack(files, codec, data::linkedSupportLibraries());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(built.error.empty()) << built.error;
    return built.bytes;
}

// A small ELF program with a "QVER" block and `pack` behind its image.
Bytes executableWith(const Bytes& pack, std::uint32_t screenSaver) {
    Bytes exe = test::makeElf(120, {}, 120);
    ByteWriter block;
    // The block is the tag "QVER", the 32-bit value 12, the screen saver flag and then the pack
    // bytes, all appended after the ELF image.
    block.text("QVER").u32(12).u32(screenSaver).bytes(pack);
    exe.insert(exe.end(), block.buffer().begin(), block.buffer().end());
    return exe;
}

// A snapshot of what a run left behind, taken before the engine and platform are destroyed, so
// tests compare plain values.
struct Outcome {
    std::uint64_t frames = 0;
    RunEnd ended = RunEnd::Frames;
    bool releaseMode = false;
    bool appended = false;
    std::uint8_t screenSaverMode = 0;
    std::vector<std::string> captions;  // UTF-8
    std::vector<std::string> texts;
    std::vector<std::string> locks;
    int viewWidth = 0;
};

// Without a display the platform is a 1920×1080 desktop. With one it gets a fresh lock set so its
// locks are recorded. Every run is limited to 3 frames.
Outcome run(const test::GameFolder& game, const HostPath& executable, std::vector<std::string> args = {},
            bool withDisplay = false) {
    test::TestPlatformOptions o =
        withDisplay ? test::TestPlatformOptions::withDisplay(std::make_shared<std::set<std::string>>())
                    : test::TestPlatformOptions::desktop(1920, 1080);
    o.executable = executable;
    test::TestPlatform platform(o);
    testing::RecordingMessageSink sink;
    EngineOptions options;
    options.gameFolder = game.host();
    options.frameLimit = 3;
    options.scriptArgs = std::move(args);
    Engine engine(platform, sink, options);
    runEngine(engine);
    Outcome r;
    r.frames = engine.globals.frameCount;
    r.ended = engine.process.ended;
    // dataFiles can be null when start-up stops early, and then releaseMode and appended keep
    // their false defaults.
    if (engine.dataFiles) {
        r.releaseMode = engine.dataFiles->releaseMode();
        r.appended = engine.dataFiles->appendedArchive();
    }
    r.screenSaverMode = engine.globals.screenSaverMode;
    for (const auto& m : sink.messages) {
        r.captions.push_back(cp932::toUtf8(m.caption));
        r.texts.push_back(cp932::toUtf8(m.text));
    }
    r.locks = platform.testLocks->taken;
    r.viewWidth = engine.display().state().view.viewWidth;
    return r;
}

HostPath writeExecutable(const test::GameFolder& where, const Bytes& bytes) {
    where.write("bin\\qalen", bytes);
    // The file is written under a backslash-separated game-folder name but returned as a host path
    // with '/'.
    return where.host() / "bin/qalen";
}

TEST(PackedGame, AConfigurationInAPackMeansReleaseMode) {
    test::GameFolder game;
    game.write("data.qpf", packHoldingConfiguration());
    // The executable path does not exist, so the only data the engine can find is the pack in the
    // game folder.
    const Outcome r = run(game, HostPath("/nonexistent/qalen"));
    EXPECT_EQ(r.frames, 3u);
    EXPECT_TRUE(r.releaseMode);
    EXPECT_FALSE(r.appended);
    EXPECT_TRUE(r.captions.empty());
}

TEST(PackedGame, PacksMadeWithOtherKeysReadWithTheGamesKeysFile) {
    DataKeys other;
    other.packNameKey = 0x5A;
    other.packLengthSwaps = {{0x01, 0x02}};
    test::GameFolder game;
    game.write("data.qpf", packHoldingConfiguration(other));
    // The first run uses the default keys.
    EXPECT_FALSE(run(game, HostPath("/nonexistent/qalen")).releaseMode);  // our keys cannot read its names

    const std::string ini = "pack-name-key = 0x5A\npack-length-swaps = 01:02\n";
    // qalen.ini in the game folder supplies the keys the pack was built with, and the second run
    // reads it.
    game.write("qalen.ini", Bytes(ini.begin(), ini.end()));
    const Outcome r = run(game, HostPath("/nonexistent/qalen"));
    EXPECT_TRUE(r.releaseMode);
    EXPECT_EQ(r.frames, 3u);
    EXPECT_TRUE(r.captions.empty());
}

TEST(PackedGame, AGameAppendedToTheExecutableRunsAlone) {
    test::GameFolder game, programs;
    const HostPath exe = writeExecutable(programs, executableWith(packHoldingConfiguration(), 0));
    // The game folder is empty, so the configuration and scripts can only come from the pack
    // behind the executable. withDisplay makes the run take locks.
    const Outcome r = run(game, exe, {}, /*withDisplay=*/true);
    EXPECT_EQ(r.frames, 3u);
    EXPECT_TRUE(r.appended);
    EXPECT_TRUE(r.releaseMode);
    // A single-file game takes no folder lock: copies of it may sit anywhere.
    ASSERT_EQ(r.locks.size(), 2u);
    EXPECT_EQ(r.locks[0], "qa-len1");
}

TEST(PackedGame, TheScreenSaverFlagFollowsTheArguments) {
    test::GameFolder game, programs;
    const HostPath exe = writeExecutable(programs, executableWith(packHoldingConfiguration(), 1));
    struct Case {
        std::vector<std::string> args;
        std::uint64_t frames;
        std::vector<std::string> captions;
    };
    // Every case but "/s" ends before the first frame. Only the empty argument and "/c" show the
    // information message.
    const Case cases[] = {
        {{}, 0, {"情報"}}, {{"/c"}, 0, {"情報"}},
        {{"/a"}, 0, {}},   {{"/p", "1234"}, 0, {}},  // no window to preview in here
        {{"/s"}, 3, {}},                             // runs, over the whole desktop
    };
    for (const Case& c : cases) {
        const Outcome r = run(game, exe, c.args);
        const std::string what = c.args.empty() ? "no argument" : c.args[0];
        EXPECT_EQ(r.frames, c.frames) << what;
        EXPECT_EQ(r.captions, c.captions) << what;
        // The flag stored in the QVER block is reported whatever the arguments are.
        EXPECT_EQ(r.screenSaverMode, 1) << what;
        if (!c.captions.empty()) {
            EXPECT_EQ(r.texts[0], "スクリーンセーバー\n\nVersion 1.00") << what;
        }
        if (c.frames) {
            // The desktop options give a 1920-pixel width, which the view takes when it covers the
            // whole desktop.
            EXPECT_EQ(r.viewWidth, 1920) << what;
        }
    }
}

TEST(PackedGame, AnExecutableWhoseSizeCannotBeToldStops) {
    test::GameFolder game, programs;
    game.writeConfiguration();
    // The bytes begin "#!/bin" and are not an ELF image, so the engine stops before the first
    // frame with an empty caption and the text "FS".
    const HostPath exe = writeExecutable(programs, Bytes{'#', '!', '/', 'b', 'i', 'n'});
    const Outcome r = run(game, exe);
    EXPECT_EQ(r.frames, 0u);
    EXPECT_EQ(r.captions, std::vector<std::string>{""});
    EXPECT_EQ(r.texts, std::vector<std::string>{"FS"});
}

}  // namespace
}  // namespace qalen
