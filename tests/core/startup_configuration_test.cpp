/*
 * Runs the whole engine in process against a test platform with a chosen desktop size, to check
 * how the game's configuration file shapes start-up. runWith builds the platform, a recording
 * message sink and an Engine for one game folder, runs it to a frame limit and gathers what
 * happened into an Outcome. The tests cover the main window's size, title and style, the view size
 * measured against the desktop, views too large for a canvas, out-of-range fields that stop
 * start-up with a numbered error, and damaged files that must never crash start-up.
 */
#include "core/startup_configuration.hpp"

#include <gtest/gtest.h>

#include "core/engine.hpp"
#include "core/process_entry.hpp"
#include "display/display_service.hpp"
#include "support/game_folder.hpp"
#include "support/hostile_input.hpp"
#include "support/recording_message_sink.hpp"
#include "support/test_platform.hpp"

namespace qalen {
namespace {

constexpr const char* kFallbackText =
    "[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。";

// Outcome gathers everything a test checks after runWith returns, so the engine and platform can
// be destroyed inside runWith.
struct Outcome {
    std::uint64_t frames = 0;
    RunEnd ended = RunEnd::Frames;
    std::vector<ReportedError> errors;
    std::vector<ShownMessage> messages;
    platform::WindowState window;  // the main window as created
    display::ViewGeometry view;
    // Time on the test platform's virtual clock when the run ended, in milliseconds.
    std::uint64_t endMs = 0;
};

Outcome runWith(const test::GameFolder& game, std::uint64_t frames, int desktopWidth = 1920,
                int desktopHeight = 1080) {
    test::TestPlatform platform(test::TestPlatformOptions::desktop(desktopWidth, desktopHeight));
    testing::RecordingMessageSink sink;
    EngineOptions options;
    options.gameFolder = game.host();
    options.frameLimit = frames;
    Outcome out;
    Engine engine(platform, sink, options);
    // The hook runs on every frame's work and overwrites the captured state, so out.window holds
    // the window as the last frame saw it; when no frame runs it stays default-constructed.
    engine.frameWorkHook = [&](Engine&) { out.window = platform.display->state(0); };
    runEngine(engine);
    out.frames = engine.globals.frameCount;
    out.ended = engine.process.ended;
    out.errors = sink.errors;
    out.messages = sink.messages;
    // The view geometry is read after runEngine returns, so it is the final view, not the one at
    // start-up.
    out.view = engine.display().state().view;
    out.endMs = platform.clock->nowMs();
    return out;
}

TEST(StartupConfiguration, TheConfigurationSizesAndTitlesTheMainWindow) {
    test::GameFolder game;
    test::ConfigurationFields wanted;
    wanted.width = 800;
    wanted.height = 600;
    // The configuration stores the title in CP932, so it is converted here; the window reports it
    // back in UTF-8, which is what the check below compares.
    wanted.title = cp932::fromUtf8("テスト").value();
    wanted.resizableFrame = 1;
    game.writeConfiguration(wanted);
    const Outcome out = runWith(game, 2);
    EXPECT_EQ(out.frames, 2u);
    EXPECT_TRUE(out.errors.empty());
    EXPECT_EQ(out.window.title, "テスト");
    EXPECT_EQ(out.window.clientWidth, 800);
    EXPECT_EQ(out.window.clientHeight, 600);
    EXPECT_TRUE(out.window.style.resizable);
    EXPECT_TRUE(out.window.visible);  // shown on the first frame
}

TEST(StartupConfiguration, ScreenSizesAgainstTheDesktop) {
    struct Case {
        std::uint32_t width, height;
        int desktopWidth, desktopHeight;
        int viewWidth, viewHeight;
    };
    // Example: 1920 x 1080 does not fit a 1280 x 720 desktop, so the view falls back to half the
    // desktop, 640 x 360; a 0 x 0 configuration takes the whole desktop.
    const Case cases[] = {
        {0, 0, 1280, 720, 1280, 720},       // 0 x 0: the desktop size
        {1920, 1080, 1280, 720, 640, 360},  // larger than the desktop: half the desktop
        {128, 16, 1280, 720, 128, 16},      // the smallest size accepted
    };
    for (const Case& c : cases) {
        test::GameFolder game;
        test::ConfigurationFields wanted;
        wanted.width = c.width;
        wanted.height = c.height;
        game.writeConfiguration(wanted);
        const Outcome out = runWith(game, 1, c.desktopWidth, c.desktopHeight);
        EXPECT_EQ(out.frames, 1u) << c.width << "x" << c.height;
        EXPECT_EQ(out.view.viewWidth, c.viewWidth) << c.width << "x" << c.height;
        EXPECT_EQ(out.view.viewHeight, c.viewHeight) << c.width << "x" << c.height;
        EXPECT_EQ(out.window.clientWidth, c.viewWidth) << c.width << "x" << c.height;
    }
}

// A 0 x 0 configuration takes the desktop's size, 9000 x 1000, which the engine refuses as a
// canvas size; start-up goes on, reports the failure twice and then stops with an error.
TEST(StartupConfiguration, AViewWiderThanAnyCanvasIsReportedAndStops) {
    // A 0 x 0 configuration on a desktop wider than 8192 pixels.
    test::GameFolder game;
    test::ConfigurationFields wanted;
    wanted.width = 0;
    wanted.height = 0;
    game.writeConfiguration(wanted);
    const Outcome out = runWith(game, 5, 9000, 1000);
    // Once for the view, once for the main layer set's canvas of the same size.
    ASSERT_EQ(out.messages.size(), 2u);
    ASSERT_EQ(out.errors.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(cp932::toUtf8(out.messages[i].text), "ＣＧサイズが大きすぎます。X=9000, Y=1000");
        EXPECT_EQ(out.errors[i].code, 100010);
        EXPECT_EQ(cp932::toUtf8(out.errors[i].text), "メモリ不足です。");
    }
    EXPECT_EQ(out.ended, RunEnd::Error);
    // Start-up goes on without the buffer; the stop then closes the window before any frame runs.
    EXPECT_EQ(out.frames, 0u);
    // The whole run, stop included, must end within 10100 ms of virtual time.
    EXPECT_LT(out.endMs, 10000u + 100);
}

// Each case sits just past a boundary: width 127 and height 15 are one below the accepted 128 x
// 16, width 8193 is one above 8192, and a 129-byte title is one byte too long; the 128-byte title
// at the end shows the limit itself is accepted.
TEST(StartupConfiguration, InvalidConfigurationsStopStartUpWithTheirErrors) {
    struct Case {
        const char* what;
        test::ConfigurationFields wanted;
        int code;
    };
    // Builds default configuration fields and applies one change, so each case differs from a
    // valid configuration in exactly one field.
    auto wanted = [](auto change) {
        test::ConfigurationFields s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"width 127", wanted([](auto& s) { s.width = 127; }), 901020},
        {"height 15", wanted([](auto& s) { s.height = 15; }), 901020},
        {"width 8193", wanted([](auto& s) { s.width = 8193; }), 901020},
        {"frame-thread 2", wanted([](auto& s) { s.frameThreadMode = 2; }), 901020},
        {"title of 129 bytes", wanted([](auto& s) { s.title = std::string(129, 'a'); }), 901000},
    };
    for (const Case& c : cases) {
        test::GameFolder game;
        game.writeConfiguration(c.wanted);
        const Outcome out = runWith(game, 5);
        ASSERT_EQ(out.errors.size(), 1u) << c.what;
        EXPECT_EQ(out.errors[0].code, c.code) << c.what;
        EXPECT_TRUE(out.errors[0].stop) << c.what;
        // The game's error texts are loaded with its scripts, after the configuration: the fallback text
        // shows.
        EXPECT_EQ(cp932::toUtf8(out.errors[0].text), kFallbackText) << c.what;
        EXPECT_EQ(out.ended, RunEnd::Error) << c.what;
        EXPECT_EQ(out.frames, 0u) << c.what;
    }
    test::GameFolder accepted;
    accepted.writeConfiguration(wanted([](auto& s) { s.title = std::string(128, 'a'); }));
    EXPECT_EQ(runWith(accepted, 1).frames, 1u);
}

// A crash here would end the whole test process, so the checks only ask that a run which never
// reaches a frame gives at least one error saying why.
TEST(StartupConfiguration, DamagedConfigurationFilesNeverCrashStartUp) {
    const Bytes image = test::configurationImage({});
    auto check = [](const Bytes& variant, const std::string& what) {
        test::GameFolder game;
        // The path is given with a backslash separator, as the game's own file names are written.
        game.write("qvbin\\qvcfg.qbn", variant);
        const Outcome out = runWith(game, 1);
        // Either the run starts, or it stops with an error that says why.
        if (out.frames == 0) {
            EXPECT_FALSE(out.errors.empty()) << what;
        }
    };
    // Every prefix of a valid configuration image is tried, from empty up to the whole file, so
    // every read of a field that runs past the end is exercised.
    test::forEachTruncation(image, [&](const Bytes& prefix, std::size_t length) {
        check(prefix, "truncated at " + std::to_string(length));
    });
    // Each entry is a byte offset, a width in bytes and a label for a field of the image;
    // forEachFieldExtreme writes extreme values into those bytes and runs check on each variant.
    const test::Field fields[] = {{16, 4, "width"},
                                  {20, 4, "height"},
                                  {40, 4, "frame-thread"},
                                  {48, 4, "sound"},
                                  {76, 2, "title length"}};
    test::forEachFieldExtreme(image, fields, check);
}

}  // namespace
}  // namespace qalen
