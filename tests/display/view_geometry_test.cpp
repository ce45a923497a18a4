// The main window's geometry: the view each full-screen setting gives, the display mode full screen picks,
// and the aspect kept through a user's resize.
#include "display/view_geometry.hpp"

#include <gtest/gtest.h>

namespace qalen::display {
namespace {

TEST(ViewGeometry, TheViewFollowsTheScalingSetting) {
    struct Case {
        int lw, lh, sw, sh;
        ViewScaling scaling;
        bool maximized;
        int width, height;
        ViewMode mode;
    };
    const Case cases[] = {
        {800, 600, 1280, 720, ViewScaling::Fit, false, 960, 720, ViewMode::FitHeight},   // pillar box
        {800, 600, 1280, 1024, ViewScaling::Fit, false, 1280, 960, ViewMode::FitWidth},  // letter box
        {800, 600, 1280, 720, ViewScaling::Fill, false, 1280, 960, ViewMode::FitWidth},  // covers the screen
        {800, 600, 1280, 1024, ViewScaling::Fill, false, 1365, 1024, ViewMode::FitHeight},
        {800, 600, 1280, 720, ViewScaling::Stretch, false, 1280, 720, ViewMode::Stretched},
        {800, 600, 1280, 720, ViewScaling::None, false, 800, 600, ViewMode::Unscaled},
        {800, 600, 1280, 720, ViewScaling::None, true, 960, 720, ViewMode::FitHeight},  // maximised: fits
        {800, 600, 1280, 720, ViewScaling::Stretch, true, 960, 720, ViewMode::FitHeight},
        {2560, 1440, 2560, 1440, ViewScaling::None, false, 960, 540, ViewMode::Unscaled},  // over the desktop
        {0, 0, 1280, 720, ViewScaling::Fit, false, 720, 720, ViewMode::FitHeight},         // no division by 0
        {800, 0, 1280, 720, ViewScaling::Fit, false, 1280, 1, ViewMode::FitWidth},
    };
    for (const Case& c : cases) {
        const ViewSize v = computeViewSize(c.lw, c.lh, c.sw, c.sh, c.scaling, c.maximized, 1920, 1080);
        EXPECT_EQ(v.width, c.width) << c.lw << "x" << c.lh << " on " << c.sw << "x" << c.sh << " scaling "
                                    << static_cast<int>(c.scaling);
        EXPECT_EQ(v.height, c.height) << c.lw << "x" << c.lh << " scaling " << static_cast<int>(c.scaling);
        EXPECT_EQ(v.mode, c.mode) << c.lw << "x" << c.lh << " scaling " << static_cast<int>(c.scaling);
    }
}

TEST(ViewGeometry, FullScreenPicksTheSmallestModeOfTheDesktopsAspect) {
    using platform::DisplayMode;
    const std::vector<DisplayMode> modes = {{1920, 1080, 32, 60}, {1600, 900, 32, 60}, {1366, 768, 32, 60},
                                            {1280, 720, 32, 60},  {1024, 768, 32, 60}, {640, 360, 32, 60},
                                            {1280, 720, 16, 60}};
    struct Case {
        int desktopWidth, desktopHeight, lw, lh, bits;
        int width, height;  // 0: none
    };
    const Case cases[] = {
        {1920, 1080, 800, 600, 32, 1280, 720},
        {1920, 1080, 1300, 700, 32, 1600, 900},  // 1366 x 768 is 1778 against 1777
        {1366, 768, 800, 600, 32, 1366, 768},    // only the desktop's own mode has its ratio
        {1920, 1080, 800, 600, 24, 0, 0},        // no mode in that depth
        {1920, 1080, 2000, 600, 32, 0, 0},
        {1024, 768, 640, 480, 32, 1024, 768},
    };
    for (const Case& c : cases) {
        const auto mode = chooseFullScreenMode(modes, c.desktopWidth, c.desktopHeight, c.lw, c.lh, c.bits);
        if (c.width == 0) {
            EXPECT_FALSE(mode) << c.desktopWidth << " " << c.lw;
            continue;
        }
        ASSERT_TRUE(mode) << c.desktopWidth << " " << c.lw;
        EXPECT_EQ(mode->width, c.width);
        EXPECT_EQ(mode->height, c.height);
    }
}

TEST(ViewGeometry, AResizeKeepsTheAspect) {
    struct Case {
        int newWidth, newHeight;
        int width, height;
    };
    // A 4:3 window of 800 x 600, at most 1920 x 1080.
    const Case cases[] = {
        {1000, 600, 1000, 750},   // the right edge: the height follows
        {800, 450, 600, 450},     // the bottom edge: the width follows
        {1000, 640, 1000, 750},   // a corner: the larger change leads
        {2400, 600, 1440, 1080},  // limited by the desktop
        {801, 600, 801, 601},     // rounded to nearest (600.75)
    };
    for (const Case& c : cases) {
        const ClientSize size = keepAspect(800, 600, c.newWidth, c.newHeight, 800, 600, 1920, 1080);
        EXPECT_EQ(size.width, c.width) << c.newWidth << "x" << c.newHeight;
        EXPECT_EQ(size.height, c.height) << c.newWidth << "x" << c.newHeight;
    }
    const ClientSize smallest = minimumClient(800, 600);
    EXPECT_EQ(smallest.width, 200);
    EXPECT_EQ(smallest.height, 150);
}

}  // namespace
}  // namespace qalen::display
