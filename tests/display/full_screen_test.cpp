// Full screen: the mode and view it picks, what the window shows there, Alt+Enter, and the ways entering can
// fail, each of which leaves the window as it was.
#include <gtest/gtest.h>

#include "base/show_message.hpp"
#include "core/engine.hpp"
#include "display/display_service.hpp"
#include "graphics/layer_scene.hpp"
#include "support/game_folder.hpp"
#include "support/recording_message_sink.hpp"
#include "support/run_headless.hpp"
#include "support/test_platform.hpp"

namespace qalen {
namespace {

std::uint32_t colourAt(const platform::BgraImage& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y * image.width + x)] & 0xFFFFFF;
}

// An engine with its main window of 800 x 600 on a 1920 x 1080 desktop, without a game.
struct MainWindow {
    test::TestPlatform platform;
    testing::RecordingMessageSink sink;
    Engine engine;

    explicit MainWindow(const test::TestPlatformOptions& options = {})
        : platform(options), engine(platform, sink, EngineOptions{}) {
        engine.globals.desktopWidth = 1920;
        engine.globals.desktopHeight = 1080;
        engine.globals.desktopBits = 32;
        display::DisplayState& d = engine.display().state();
        engine.display().createWindowRecords();
        d.windows[0].width = 800;
        d.windows[0].height = 600;
        d.view.viewWidth = d.view.screenWidth = 800;
        d.view.viewHeight = d.view.screenHeight = 600;
        EXPECT_TRUE(engine.display().createMainWindow());
    }
    display::ViewGeometry& view() { return engine.display().state().view; }
};

TEST(FullScreen, EnteringPicksTheModeAndCentresTheFittedView) {
    MainWindow w;
    EXPECT_EQ(w.engine.display().setFullScreen(true, false), 1);
    EXPECT_EQ(w.engine.display().setFullScreen(true, false), 0);  // already: nothing changes
    const platform::WindowState shown = w.platform.headlessDisplay->state(0);
    EXPECT_TRUE(shown.fullScreen);
    EXPECT_EQ(shown.clientWidth, 1280);
    EXPECT_EQ(shown.clientHeight, 720);
    EXPECT_EQ(w.view().viewWidth, 960);
    EXPECT_EQ(w.view().viewHeight, 720);
    EXPECT_EQ(w.view().viewOffsetX, 160);
    EXPECT_EQ(w.view().viewOffsetY, 0);
    EXPECT_EQ(w.engine.display().state().scaleBuffer.width(), 960);
    // A desktop that sizes the full-screen window its own way: the view follows the size that arrives.
    w.engine.display().mainWindowResized(1920, 1080);
    EXPECT_EQ(w.view().viewWidth, 1440);
    EXPECT_EQ(w.view().viewOffsetX, 240);

    EXPECT_EQ(w.engine.display().setFullScreen(false, false), 1);
    EXPECT_FALSE(w.platform.headlessDisplay->state(0).fullScreen);
    EXPECT_EQ(w.platform.headlessDisplay->state(0).clientWidth, 800);
    EXPECT_EQ(w.view().viewWidth, 800);
    EXPECT_EQ(w.view().viewOffsetX, 0);
    EXPECT_TRUE(w.sink.errors.empty());
}

TEST(FullScreen, AFailedSwitchGoesBackToTheWindowedView) {
    struct Case {
        const char* what;
        bool switchFails;
        bool modeListed;
    };
    const Case cases[] = {{"the switch fails", true, true}, {"no mode of that size", false, false}};
    for (const Case& c : cases) {
        test::TestPlatformOptions options;
        options.screen.fullScreenFails = c.switchFails;
        if (!c.modeListed) options.screen.modes = {{1024, 768, 32, 60}};  // no 16:9 mode, nor the desktop's
        MainWindow w(options);
        EXPECT_EQ(w.engine.display().setFullScreen(true, false), 1) << c.what;  // the state did change
        EXPECT_FALSE(w.view().fullScreen) << c.what;
        EXPECT_FALSE(w.platform.headlessDisplay->state(0).fullScreen) << c.what;
        EXPECT_EQ(w.view().viewWidth, 800) << c.what;
        EXPECT_EQ(w.view().viewHeight, 600) << c.what;
        EXPECT_EQ(w.view().viewOffsetX, 0) << c.what;
        EXPECT_EQ(w.platform.headlessDisplay->state(0).clientWidth, 800) << c.what;
        if (c.switchFails) {
            ASSERT_EQ(w.sink.errors.size(), 1u) << c.what;
            EXPECT_EQ(w.sink.errors[0].code, 105210);
        } else {
            ASSERT_EQ(w.sink.messages.size(), 1u) << c.what;
            EXPECT_EQ(w.sink.messages[0].text,
                      builtInText("PC環境が 1920 x 1080 解像度でのフルスクリーンに対応していません。"));
        }
        // Nothing is left over: trying again tries again.
        EXPECT_EQ(w.engine.display().setFullScreen(true, false), 1) << c.what;
        EXPECT_EQ(w.view().viewWidth, 800) << c.what;
    }
}

TEST(FullScreen, MaximisingFitsTheViewAndRestoringGivesTheWindowBack) {
    MainWindow w;
    w.platform.headlessDisplay->setClientSize(0, 1920, 1040);
    w.engine.display().mainWindowMaximized();
    EXPECT_TRUE(w.view().maximized);
    EXPECT_EQ(w.view().viewWidth, 1386);  // 800 * 1040 / 600
    EXPECT_EQ(w.view().viewHeight, 1040);
    EXPECT_EQ(w.view().viewOffsetX, (1920 - 1386) / 2);
    EXPECT_EQ(w.engine.display().mainWindowScaler(), display::MainWindowScaler::Bilinear);
    w.engine.display().mainWindowRestored();
    EXPECT_FALSE(w.view().maximized);
    EXPECT_EQ(w.view().viewWidth, 800);
    EXPECT_EQ(w.view().viewOffsetX, 0);
}

// The whole path in a game: Alt+Enter switches, the picture is scaled into the middle of the screen with
// black bars at its sides, and the second Alt+Enter brings the window back.
TEST(FullScreen, AltEnterTogglesAndTheScreenShowsTheScaledPicture) {
    test::GameFolder game;
    test::ConfigurationFields fields;
    fields.width = 800;
    fields.height = 600;
    game.writeConfiguration(fields);
    platform::InputEvent altEnter;
    altEnter.type = platform::InputEvent::Type::KeyDown;
    altEnter.key = 0x0D;
    altEnter.alt = true;
    test::HeadlessRunOptions options;
    options.inputAtFrame = {{3, altEnter}};
    options.afterScripts = [](Engine& e) {
        if (e.globals.frameCount == 2)
            graphics::testing::add_image_layer(e.layers(), "bg", 0, 0, 800, 600, [](int x, int) {
                return x < 400 ? 0xFF102030u : 0xFFC0D0E0u;
            });
    };
    const test::HeadlessRun full = test::runHeadless(game.host(), 5, options);
    EXPECT_TRUE(full.errors.empty());
    ASSERT_EQ(full.lastFrame.width, 1280);
    ASSERT_EQ(full.lastFrame.height, 720);
    EXPECT_EQ(colourAt(full.lastFrame, 100, 360), 0u);  // the bar
    EXPECT_EQ(colourAt(full.lastFrame, 1200, 10), 0u);
    EXPECT_EQ(colourAt(full.lastFrame, 170, 10), 0x102030u);
    EXPECT_EQ(colourAt(full.lastFrame, 1110, 700), 0xC0D0E0u);

    options.inputAtFrame.push_back({5, altEnter});
    const test::HeadlessRun back = test::runHeadless(game.host(), 7, options);
    ASSERT_EQ(back.lastFrame.width, 800);
    EXPECT_EQ(colourAt(back.lastFrame, 10, 10), 0x102030u);
    EXPECT_EQ(colourAt(back.lastFrame, 799, 599), 0xC0D0E0u);
}

}  // namespace
}  // namespace qalen
