/*
 * Tests parseCommandLine, which turns argument strings into RunOptions or, on a mistake, returns
 * an empty optional with an explanation written to its error string. It also tests
 * commandLineHelp, whose text must name every option. Values are taken either from the next
 * argument or after '='. The first argument that is not an option becomes the game folder, and
 * everything after "--" passes to the scripts unparsed.
 */
#include "core/command_line.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace qalen {
namespace {

// Parses arguments that must be accepted; on failure the test records it and the default
// RunOptions is returned, so the caller can keep checking.
RunOptions parseOk(const std::vector<std::string>& args) {
    std::string error;
    std::optional<RunOptions> o = parseCommandLine(args, error);
    EXPECT_TRUE(o) << error;
    EXPECT_TRUE(error.empty());
    return o.value_or(RunOptions{});
}

TEST(CommandLine, DefaultsWithNoArguments) {
    RunOptions o = parseOk({});
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.frames);
    // With no --frames, frameLimit gives 600 for true and the uint64 maximum, meaning no limit,
    // for false.
    EXPECT_EQ(o.frameLimit(true), 600u);
    EXPECT_EQ(o.frameLimit(false), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(o.clockStartMs, 10000u);
    EXPECT_FALSE(o.date);
    EXPECT_TRUE(o.gameFolder.empty());
    EXPECT_TRUE(o.screenshot.empty());
    // The script key and the pack options are optionals, so being absent is different from being
    // given an empty value.
    EXPECT_FALSE(o.scriptKeyText || o.packNameKey || o.packLengthSwaps);
}

TEST(CommandLine, EveryOption) {
    // Both value forms appear here, "--screenshot=shot.png" and "--frames 120". The "--frames"
    // after "--" is not parsed as an option.
    RunOptions o = parseOk({"--headless",
                            "--frames",
                            "120",
                            "--screenshot=shot.png",
                            "--report",
                            "out/r.json",
                            "--clock-start",
                            "0",
                            "--date",
                            "2024-05-06T07:08:09",
                            "--fullscreen",
                            "--save-dir",
                            "saves",
                            "--compiler",
                            "/opt/c/compile",
                            "--script-key-text",
                            "KEY",
                            "--pack-name-key",
                            "0x5A",
                            "--pack-length-swaps=01:02,FF:00",
                            "games/demo",
                            "--",
                            "a",
                            "--frames",
                            "-x"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120u);
    // An explicit --frames 120 replaces the unlimited default for false.
    EXPECT_EQ(o.frameLimit(false), 120u);
    EXPECT_EQ(o.screenshot.native(), "shot.png");
    EXPECT_EQ(o.report.native(), "out/r.json");
    EXPECT_EQ(o.clockStartMs, 0u);
    ASSERT_TRUE(o.date);
    EXPECT_EQ(o.date->year, 2024);
    EXPECT_EQ(o.date->second, 9);
    EXPECT_TRUE(o.fullScreen);
    EXPECT_EQ(o.saveDir.native(), "saves");
    EXPECT_EQ(o.compiler.native(), "/opt/c/compile");
    EXPECT_EQ(o.scriptKeyText, "KEY");
    // "0x5A" is read as hex, and the later "195" as decimal; both forms are accepted for a byte.
    EXPECT_EQ(o.packNameKey, 0x5A);
    // Each pair is two hex indices separated by ':', and pairs are separated by ','.
    EXPECT_EQ(o.packLengthSwaps,
              (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0x01, 0x02}, {0xFF, 0x00}}));
    EXPECT_EQ(o.gameFolder.native(), "games/demo");
    EXPECT_EQ(o.scriptArgs, (std::vector<std::string>{"a", "--frames", "-x"}));  // after "--": the scripts'

    EXPECT_TRUE(parseOk({"--help"}).help);
    EXPECT_TRUE(parseOk({"-h"}).help);
    EXPECT_TRUE(parseOk({"--version"}).version);
    EXPECT_EQ(parseOk({"--pack-name-key", "195"}).packNameKey, 195);
    // An empty next argument yields a present but empty list, which is different from not giving
    // the option at all.
    EXPECT_EQ(parseOk({"--pack-length-swaps", ""}).packLengthSwaps->size(),
              0u);  // no swaps: the identity table
}

TEST(CommandLine, MistakesAreExplained) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // "-1" and a 20-digit number are rejected although numeric: frames must be non-negative and
    // fit 64 bits, and 99999999999999999999 exceeds 2^64. 2023-02-29 fails because 2023 is not a
    // leap year, and 256 is one past the byte range. "--screenshot=" counts as a missing value.
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames needs a whole number of frames, not 'ten'"},
        {{"--frames", "-1"}, "--frames needs a whole number of frames, not '-1'"},
        {{"--frames", "99999999999999999999"},
         "--frames needs a whole number of frames, not '99999999999999999999'"},
        {{"--clock-start", "1.5"}, "--clock-start needs a whole number of milliseconds, not '1.5'"},
        {{"--date", "2023-02-29"},
         "--date needs a date such as 2024-04-01 or 2024-04-01T12:30:00, not '2023-02-29'"},
        {{"--pack-name-key", "256"}, "--pack-name-key needs a byte such as 0xC3 or 195, not '256'"},
        {{"--pack-length-swaps", "1:2:3"},
         "--pack-length-swaps needs hex index pairs such as 09:0B,0C:30, not '1:2:3'"},
        {{"--screenshot="}, "--screenshot needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"one", "two"},
         "only one game folder can be given (got 'one' and 'two'); put arguments for the scripts after --"},
    };
    for (const Case& c : cases) {
        std::string error;
        // Each rejection must return an empty optional and leave exactly the expected text.
        EXPECT_FALSE(parseCommandLine(c.args, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(CommandLine, HelpDocumentsEveryOption) {
    std::string help = commandLineHelp();
    for (const char* option :
         {"--headless", "--frames N", "--screenshot FILE.png", "--report FILE.json", "--clock-start MS",
          "--date ISO", "--fullscreen", "--save-dir DIR", "--compiler CMD", "--script-key-text",
          "--pack-name-key", "--pack-length-swaps", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace qalen
