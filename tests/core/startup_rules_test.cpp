/*
 * Checks the pure start-up rules that need no engine: the lock name made from the program's path,
 * the fixed-size list of script arguments, which desktop refresh rates are stored, the first view
 * size, how screen-saver arguments choose a start mode, and the mapping from Windows build numbers
 * to version codes. Each rule is a free function that takes plain values, so the tests call it
 * directly with tables of cases.
 */
#include "core/startup_rules.hpp"

#include <gtest/gtest.h>

#include "core/os_version.hpp"

namespace qalen {
namespace {

TEST(StartupRules, LockNamesReplaceBackslashesButNotTrailBytes) {
    // Every backslash becomes a colon, so "z:\home" turns into "z::home", the drive's own colon
    // staying next to the new one.
    EXPECT_EQ(lockNameFromPath("z:\\home\\game\\qalen.exe"), "z::home:game:qalen.exe");
    // "表" is 0x95 0x5C: its trail byte is a backslash byte that must stay.
    EXPECT_EQ(lockNameFromPath("z:\\\x95\x5C\\"), "z::\x95\x5C:");
    EXPECT_EQ(lockNameFromPath("a\\\x95"), "a:\x95");  // a lead byte at the end is one byte on its own
}

TEST(StartupRules, ArgumentsBeyondTheEighthAreDropped) {
    // Slot 0 always holds the program path; every other slot is an empty string when no arguments
    // are given.
    const auto none = scriptArgs("z:\\g\\qalen.exe", {});
    EXPECT_EQ(none[0], "z:\\g\\qalen.exe");
    for (int i = 1; i < kScriptArgCount; ++i) EXPECT_EQ(none[i], "");

    // Arguments fill slots 1 and up in order; those that do not fit in kScriptArgCount slots are
    // dropped.
    const auto ten = scriptArgs("p", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    for (int i = 1; i < kScriptArgCount; ++i) EXPECT_EQ(ten[i], std::to_string(i));
}

TEST(StartupRules, StoredDesktopRefresh) {
    // Rates below 60 are stored as -1; 60 and above are kept as they are.
    EXPECT_EQ(storedDesktopRefresh(59), -1);
    EXPECT_EQ(storedDesktopRefresh(60), 60);
    EXPECT_EQ(storedDesktopRefresh(144), 144);
}

TEST(StartupRules, InitialViewSize) {
    struct Case {
        int cw, ch, dw, dh;
        bool saver;
        int vw, vh;
    };
    // Example: a width of 1921 on a 1920 x 1080 desktop does not fit, so the view becomes half the
    // desktop in both directions, 960 x 540, even though the height of 600 would have fitted.
    const Case cases[] = {
        {800, 600, 1920, 1080, false, 800, 600},
        {1920, 1080, 1920, 1080, false, 1920, 1080},   // exactly the desktop still fits
        {1921, 600, 1920, 1080, false, 960, 540},      // too wide: half the desktop both ways
        {800, 1081, 1920, 1081 - 1, false, 960, 540},  // too tall
        {800, 600, 1920, 1080, true, 1920, 1080},      // screen saver: the desktop
    };
    for (const Case& c : cases) {
        const ViewSize v = initialViewSize(c.cw, c.ch, c.dw, c.dh, c.saver);
        EXPECT_EQ(v.width, c.vw) << c.cw << "x" << c.ch;
        EXPECT_EQ(v.height, c.vh) << c.cw << "x" << c.ch;
    }
}

TEST(StartupRules, ScreenSaverArguments) {
    auto args = [](std::initializer_list<const char*> list) {
        std::array<std::string, kScriptArgCount> a;
        int i = 0;
        for (const char* s : list) a[i++] = s;
        return a;
    };
    // /p or -P followed by another argument starts a preview, whatever the letter's case; /p
    // alone, with a count of 2, runs normally, and no argument at all shows the info box, as /c
    // does.
    EXPECT_EQ(screenSaverStart(args({"exe", "/p", "1234"}), 3), ScreenSaverStart::Preview);
    EXPECT_EQ(screenSaverStart(args({"exe", "-P", "1234"}), 3), ScreenSaverStart::Preview);
    EXPECT_EQ(screenSaverStart(args({"exe", "/a"}), 2), ScreenSaverStart::EndAtOnce);
    EXPECT_EQ(screenSaverStart(args({"exe", "/c"}), 2), ScreenSaverStart::ShowInfoBox);
    EXPECT_EQ(screenSaverStart(args({"exe"}), 1), ScreenSaverStart::ShowInfoBox);
    EXPECT_EQ(screenSaverStart(args({"exe", "/s"}), 2), ScreenSaverStart::Run);
    EXPECT_EQ(screenSaverStart(args({"exe", "/p"}), 2), ScreenSaverStart::Run);
}

TEST(OsVersionCode, BuildNumbers) {
    const std::pair<int, int> cases[] = {
        {950, 1},   {1111, 2},  {1212, 3},    {1214, 4},  {1057, 12}, {1381, 13},  {1998, 20},
        {2222, 21}, {3000, 30}, {2195, 40},   {2211, 45}, {2257, 45}, {2600, 50},  {3790, 60},
        {5219, 65}, {5743, 65}, {6000, 70},   {6001, 70}, {6002, 70}, {6003, 255}, {7600, 80},
        {9200, 90}, {9600, 91}, {19045, 255}, {0, 255},
    };
    // Build numbers between listed values are not tested, so only the listed builds are pinned to
    // these codes.
    for (auto [build, code] : cases) EXPECT_EQ(osVersionCodeForBuild(build), code) << build;
    EXPECT_TRUE(osVersionTooOld(1));
    EXPECT_TRUE(osVersionTooOld(13));
    EXPECT_FALSE(osVersionTooOld(20));
    // A code of 0 does not count as too old.
    EXPECT_FALSE(osVersionTooOld(0));
}

}  // namespace
}  // namespace qalen
