/*
 * Checks how readUserSettings turns a settings file of 32 four-byte values into UserSettings
 * fields, and how writeUserSettings turns those fields back into the same bytes. settingsFile puts
 * chosen values at their indexes and leaves every other index zero. It then cuts or zero-pads the
 * bytes to a given length. The read helper passes either those bytes or no file at all to
 * readUserSettings.
 */
#include "core/user_settings.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace qalen {
namespace {

// Indexes run from 0 to 31. A size below 128 drops the trailing values, and a size above it
// appends zero bytes.
Bytes settingsFile(const std::vector<std::pair<std::size_t, std::uint32_t>>& values, std::size_t size = 128) {
    ByteWriter w;
    std::array<std::uint32_t, 32> all{};
    for (const auto& [index, value] : values) all[index] = value;
    for (std::uint32_t v : all) w.u32(v);
    Bytes bytes = w.take();
    bytes.resize(size);
    return bytes;
}

UserSettings read(std::optional<Bytes> file) {
    UserSettings settings;
    if (file)
        readUserSettings(ByteSpan(*file), settings);
    else
        readUserSettings(std::nullopt, settings);
    return settings;
}

void expectFixedValues(const UserSettings& s) {
    EXPECT_EQ(s.maxTileWidth, 512);
    EXPECT_EQ(s.maxTileHeight, 256);
    EXPECT_EQ(s.linearMagnification, 1);
    EXPECT_EQ(s.linearMinification, 1);
    EXPECT_EQ(s.mipFiltering, 0);
    EXPECT_EQ(s.mipChains, 0);
}

TEST(UserSettings, AbsentFileKeepsTheDefaults) {
    UserSettings s = read(std::nullopt);
    EXPECT_EQ(s.drawingLevel, 1);  // CPU drawing with bilinear scaling
    EXPECT_EQ(s.gpuDrawing, 0);
    EXPECT_EQ(s.bilinear, 1);
    EXPECT_EQ(s.singleWorker, 0);
    expectFixedValues(s);
}

// A short or empty file reads as zeros past its end: one worker and GPU drawing at level 3.
TEST(UserSettings, ShortFilesReadAsZeros) {
    // Sizes 0 and 3 keep no whole value, 16 keeps indexes 0 to 3, and 17 adds one byte of index 4.
    // Index 8 (bytes 32 to 35) is cut in every case, so it reads 0, and that selects level 3 with
    // GPU drawing.
    for (std::size_t size : {0u, 3u, 16u, 17u}) {
        UserSettings s = read(settingsFile({{0, 1}, {2, 1}, {3, 1}, {4, 1}, {8, 2}}, size));
        // Only at 17 bytes does the kept part of index 4 read as non-zero, which keeps several
        // workers.
        EXPECT_EQ(s.singleWorker, size > 16 ? 0 : 1) << size;
        EXPECT_EQ(s.drawingLevel, 3) << size;
        EXPECT_EQ(s.gpuDrawing, 1) << size;
        EXPECT_EQ(s.bilinear, 1) << size;
        // useSse2 is set only once the first 16 bytes are complete.
        EXPECT_EQ(s.useSse2, size >= 16 ? 1 : 0) << size;
        expectFixedValues(s);
    }
    Bytes longer = settingsFile({{8, 3}}, 200);  // bytes past 128 are not read
    longer[150] = 0xFF;
    // Index 8 set to 3 selects level 0. The 0xFF at byte 150 lies beyond the 128 bytes that are
    // read, so it cannot change that result.
    EXPECT_EQ(read(longer).drawingLevel, 0);
}

TEST(UserSettings, DrawingMethod) {
    struct Case {
        std::uint32_t value;
        std::uint8_t level, gpu, bilinear;
    };
    // Each row holds the method value, then the expected level, GPU flag and bilinear flag. Values
    // 0 to 3 step down from level 3 to level 0, and the unknown value 4 gives the same result as
    // 2.
    const std::vector<Case> cases = {{0, 3, 1, 1}, {1, 2, 1, 1}, {2, 1, 0, 1}, {3, 0, 0, 0}, {4, 1, 0, 1}};
    for (const Case& c : cases) {
        UserSettings s = read(settingsFile({{4, 1}, {8, c.value}}));
        EXPECT_EQ(s.drawingLevel, c.level) << c.value;
        EXPECT_EQ(s.gpuDrawing, c.gpu) << c.value;
        EXPECT_EQ(s.bilinear, c.bilinear) << c.value;
    }
}

TEST(UserSettings, FullScreenScaling) {
    const std::vector<std::pair<std::uint32_t, std::uint8_t>> cases = {
        {0, 1}, {1, 2}, {2, 3}, {3, 0}, {9, 1}};
    for (const auto& [value, scaling] : cases)
        EXPECT_EQ(read(settingsFile({{7, value}})).fullScreenScaling, scaling) << value;
}

TEST(UserSettings, ValuesOutsideTheirRangeChangeNothing) {
    UserSettings s;
    s.moviePlayer = 1;
    s.value15 = 1;
    s.noDisplayModeChange = 1;
    // Rejected values leave the three preset fields unchanged. The other flags set to 1 in the
    // same file still take effect.
    readUserSettings(settingsFile({{0, 2}, {4, 7}, {6, 0xFFFFFFFF}, {15, 3}, {22, 1}, {13, 1}, {10, 1}}), s);
    EXPECT_EQ(s.moviePlayer, 1);
    EXPECT_EQ(s.value15, 1);
    EXPECT_EQ(s.noDisplayModeChange, 1);
    EXPECT_EQ(s.singleWorker, 0);  // any non-zero value keeps up to four workers
    EXPECT_EQ(s.disableDesktopComposition, 1);
    EXPECT_EQ(s.texture16Bit, 1);
    EXPECT_EQ(s.scriptSwitch, 1);
    // A second read into the same object overwrites value15 once its value, 2, is in range.
    readUserSettings(settingsFile({{15, 2}}), s);
    EXPECT_EQ(s.value15, 2);
}

TEST(UserSettings, WriteReadsBack) {
    Bytes original =
        settingsFile({{0, 1}, {2, 1}, {4, 1}, {7, 3}, {8, 1}, {9, 1}, {11, 77}, {14, 1}, {31, 0xABCD}});
    UserSettings s = read(original);
    EXPECT_EQ(writeUserSettings(s), original);  // indexes the engine ignores are kept

    // Level 0 is stored as method value 3, which reads back with both GPU drawing and bilinear
    // off.
    s.drawingLevel = 0;
    s.fullScreenScaling = 2;
    s.singleWorker = 1;
    UserSettings again = read(writeUserSettings(s));
    EXPECT_EQ(again.drawingLevel, 0);
    EXPECT_EQ(again.gpuDrawing, 0);
    EXPECT_EQ(again.bilinear, 0);
    EXPECT_EQ(again.fullScreenScaling, 2);
    EXPECT_EQ(again.singleWorker, 1);
    // Even default settings are written out as all 32 values.
    EXPECT_EQ(writeUserSettings(UserSettings{}).size(), 128u);
}

}  // namespace
}  // namespace qalen
