/*
 * Checks that applyGameKeysFile copies settings from key=value lines into a DataKeys and adds one
 * problem text, numbered by line, for each line it cannot use. An empty text leaves the defaults
 * and lists no problems.
 */
#include "core/game_keys_file.hpp"

#include <gtest/gtest.h>

namespace qalen {
namespace {

TEST(GameKeysFile, SettingsApplyAndProblemsAreListed) {
    DataKeys keys;
    std::vector<std::string> problems;
    applyGameKeysFile(
        "; keys of an older build\r\n"
        "[keys]\n"
        "script-key-text = OTHER-KEY \n"
        "pack-name-key=0x5A\n"
        "\n"
        "pack-length-swaps = 01:02\n"
        "pack-name-key = 300\n"
        "colour = blue\n"
        "just words",
        keys, problems);
    // The trailing space after the value is trimmed.
    EXPECT_EQ(keys.scriptKeyText, "OTHER-KEY");
    EXPECT_EQ(keys.packNameKey, 0x5A);  // the malformed later line leaves it
    EXPECT_EQ(keys.packLengthSwaps, (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0x01, 0x02}}));
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].rfind("line 7: pack-name-key", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1], "line 8: unknown setting \"colour\"");
    EXPECT_EQ(problems[2], "line 9: no '=' in \"just words\"");
}

TEST(GameKeysFile, AnEmptyFileChangesNothing) {
    DataKeys keys;
    std::vector<std::string> problems;
    applyGameKeysFile("", keys, problems);
    EXPECT_EQ(keys.scriptKeyText, kDefaultScriptKeyText);
    EXPECT_EQ(keys.packNameKey, kDefaultPackNameKey);
    EXPECT_TRUE(problems.empty());
}

}  // namespace
}  // namespace qalen
