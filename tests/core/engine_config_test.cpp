/*
 * Tests loadEngineConfiguration, which reads a binary configuration image into an EngineConfig,
 * checks it against the desktop size, and reports faults through an error reporter. It returns 0
 * on success and 1 on failure. ConfigFile builds images field by field with ByteWriter, so each
 * test changes one field from a valid default and checks how that field is read, replaced or
 * rejected. The last test uses the real EngineErrorReporter to show that reported texts change
 * once loadErrorTexts has been given a text table.
 */
#include "core/engine_config.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_reader.hpp"
#include "base/error_reporter.hpp"
#include "support/recording_error_reporter.hpp"
#include "support/recording_message_sink.hpp"

namespace qalen {
namespace {

// The desktop size passed to every load; a configured size of 0x0 is replaced by it.
constexpr std::int32_t kDesktopWidth = 1920;
constexpr std::int32_t kDesktopHeight = 1080;

// The defaults form a valid image, so a test breaks only the field it sets.
struct ConfigFile {
    std::int32_t width = 800;
    std::int32_t height = 600;
    std::uint32_t showAtFirstFrame = 1;
    std::array<std::uint8_t, 8> imageOrder{1, 2, 3, 4, 5, 6, 7, 8};
    std::array<std::uint8_t, 4> soundOrder{9, 10, 11, 12};
    std::uint32_t frameThread = 0;
    std::uint32_t development = 0;
    std::uint32_t sound = 1;
    std::uint32_t resizable = 0;
    std::uint32_t framed = 1;
    std::uint32_t reserved60 = 0;
    std::uint32_t folderFirstDevelopment = 1;
    std::uint32_t folderFirstRelease = 0;
    std::string title = "Game";

    Bytes bytes() const {
        ByteWriter w;
        // The header is a tag, version 1 and eight zero bytes, followed by the screen size and the
        // first switch.
        w.text("QCFG").u32(1).zeros(8).i32(width).i32(height).u32(showAtFirstFrame);
        w.bytes(imageOrder.data(), imageOrder.size()).bytes(soundOrder.data(), soundOrder.size());
        w.u32(frameThread).u32(development).u32(sound).u32(resizable).u32(framed).u32(reserved60);
        // A zero u32 follows the two folder switches, before the title.
        w.u32(folderFirstDevelopment).u32(folderFirstRelease).u32(0);
        // The length is cast to 16 bits; the longest title used, 65535 bytes, still fits.
        w.u16(static_cast<std::uint16_t>(title.size())).text(title);
        return w.take();
    }
};

// The result, the config as the loader left it, and the error codes in the order they were
// reported.
struct Loaded {
    int result;
    EngineConfig config;
    std::vector<int> codes;
};

// config is taken by value, so each load starts from the given preset and returns what the loader
// wrote into it.
Loaded load(const Bytes& image, EngineConfig config = {}) {
    testing::RecordingErrorReporter errors;
    int result = loadEngineConfiguration(image, kDesktopWidth, kDesktopHeight, config, errors);
    // Every report from the loader must stop start-up.
    for (const auto& r : errors.reports) EXPECT_TRUE(r.stop);
    return {result, config, errors.codes()};
}

TEST(EngineConfig, ReadsEveryField) {
    ConfigFile file;
    file.showAtFirstFrame = 0x101;  // only the low byte of a switch is kept
    file.frameThread = 1;
    // 0x201 keeps only its low byte, 0x01.
    file.development = 0x201;
    file.sound = 2;
    file.resizable = 1;
    file.framed = 0;
    file.reserved60 = 0x37;
    // 0x100 keeps only its low byte and reads as 0.
    file.folderFirstDevelopment = 0x100;
    // A low byte of 5 is kept as it is and is not reduced to 0 or 1.
    file.folderFirstRelease = 5;
    Loaded loaded = load(file.bytes());
    ASSERT_EQ(loaded.result, 0);
    EXPECT_TRUE(loaded.codes.empty());
    const EngineConfig& c = loaded.config;
    EXPECT_EQ(c.screenWidth, 800);
    EXPECT_EQ(c.screenHeight, 600);
    EXPECT_EQ(c.showAtFirstFrame, 1);
    EXPECT_EQ(c.imageFormatOrder, file.imageOrder);
    EXPECT_EQ(c.soundFormatOrder, file.soundOrder);
    EXPECT_EQ(c.frameThreadMode, 1);
    EXPECT_EQ(c.developmentMode, 1);
    EXPECT_EQ(c.sound, 2);
    EXPECT_EQ(c.resizableFrame, 1);
    EXPECT_EQ(c.framedWindow, 0);
    EXPECT_EQ(c.reserved60, 0x37);
    EXPECT_EQ(c.folderFirstInDevelopment, 0);
    EXPECT_EQ(c.folderFirstInRelease, 5);
    EXPECT_EQ(c.title, "Game");
    // 800 and 600 both round up to a 1024 texture through gpuTextureSizeFor.
    EXPECT_EQ(c.gpuTextureWidth, 1024);
    EXPECT_EQ(c.gpuTextureHeight, 1024);
}

TEST(EngineConfig, ScreenSizeLimits) {
    struct Case {
        std::int32_t width, height;
        bool valid;
    };
    // Valid sizes run from 128x16 to 8192x8192, and each bound is tried one past its edge. 0x0 is
    // valid only as a pair, and negative values, INT32_MIN included, fail with 901020.
    const std::vector<Case> cases = {
        {128, 16, true},    {127, 16, false},   {128, 15, false},   {8192, 8192, true},
        {8193, 600, false}, {800, 8193, false}, {0, 0, true},       {0, 600, false},
        {800, 0, false},    {-1, -1, false},    {-800, 600, false}, {INT32_MIN, INT32_MIN, false},
    };
    for (const Case& c : cases) {
        ConfigFile file;
        file.width = c.width;
        file.height = c.height;
        Loaded loaded = load(file.bytes());
        EXPECT_EQ(loaded.result, c.valid ? 0 : 1) << c.width << "x" << c.height;
        EXPECT_EQ(loaded.codes, c.valid ? std::vector<int>{} : std::vector<int>{901020}) << c.width;
    }
    ConfigFile desktop;
    desktop.width = desktop.height = 0;
    Loaded loaded = load(desktop.bytes());
    EXPECT_EQ(loaded.config.screenWidth, kDesktopWidth);
    EXPECT_EQ(loaded.config.screenHeight, kDesktopHeight);
    // 1920 and 1080 both round up to 2048.
    EXPECT_EQ(loaded.config.gpuTextureWidth, 2048);  // derived from the size in use
    EXPECT_EQ(loaded.config.gpuTextureHeight, 2048);
}

TEST(EngineConfig, FrameThreadModeIsCheckedWhole) {
    const std::vector<std::pair<std::uint32_t, bool>> cases = {
        {0, true}, {1, true}, {2, false}, {0x100, false}, {0x101, false}, {0xFFFFFFFF, false}};
    for (const auto& [mode, valid] : cases) {
        ConfigFile file;
        file.frameThread = mode;
        Loaded loaded = load(file.bytes());
        EXPECT_EQ(loaded.result, valid ? 0 : 1) << mode;
        EXPECT_EQ(loaded.codes, valid ? std::vector<int>{} : std::vector<int>{901020}) << mode;
    }
}

TEST(EngineConfig, Titles) {
    struct Case {
        std::string title;
        std::string expected;  // empty: rejected with 901000
    };
    // An empty title becomes a single space, titles of up to 128 bytes are kept, and longer ones
    // are rejected. The title ends at its first NUL, so "ab\0cd" gives "ab", and a title that is
    // only a NUL becomes a space.
    const std::vector<Case> cases = {
        {"", " "},
        {std::string(128, 'T'), std::string(128, 'T')},
        {std::string(129, 'T'), ""},
        {std::string(65535, 'T'), ""},
        {std::string("ab\0cd", 5), "ab"},
        {std::string(1, '\0'), " "},
        {"\x83\x51\x81\x5B\x83\x80", "\x83\x51\x81\x5B\x83\x80"},
    };
    for (const Case& c : cases) {
        ConfigFile file;
        file.title = c.title;
        Loaded loaded = load(file.bytes());
        if (c.expected.empty()) {
            EXPECT_EQ(loaded.result, 1);
            EXPECT_EQ(loaded.codes, std::vector<int>{901000});
        } else {
            EXPECT_EQ(loaded.result, 0);
            EXPECT_EQ(loaded.config.title, c.expected);
        }
    }
}

TEST(EngineConfig, GpuTextureSizes) {
    // Each size rounds up to a power of two that is at least 256 and at most 4096. For example,
    // 300 gives 512, 1025 gives 2048, and 8192 is held at 4096.
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
        {16, 256},    {128, 256},   {256, 256},   {257, 512},   {300, 512},
        {1024, 1024}, {1025, 2048}, {2048, 2048}, {2049, 4096}, {8192, 4096}};
    for (const auto& [size, texture] : cases) EXPECT_EQ(gpuTextureSizeFor(size), texture) << size;

    ConfigFile file;
    file.width = 300;
    file.height = 2049;
    EngineConfig preset;
    preset.gpuTextureWidth = 128;  // already set: kept
    Loaded loaded = load(file.bytes(), preset);
    EXPECT_EQ(loaded.config.gpuTextureWidth, 128);
    // The height was not preset, so 2049 is rounded up to 4096.
    EXPECT_EQ(loaded.config.gpuTextureHeight, 4096);
}

TEST(EngineConfig, TruncatedFileIsInvalidContent) {
    ConfigFile file;
    file.title = "Title";
    const Bytes good = file.bytes();
    EngineConfig before;
    before.title = "unchanged";
    // Every prefix shorter than the full image, the empty one included, must fail with 901020 and
    // leave the preset title untouched.
    for (std::size_t size = 0; size < good.size(); ++size) {
        Loaded loaded = load(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)), before);
        EXPECT_EQ(loaded.result, 1) << size;
        EXPECT_EQ(loaded.codes, std::vector<int>{901020}) << size;
        EXPECT_EQ(loaded.config.title, "unchanged") << size;
    }
    EXPECT_EQ(load(good).result, 0);
}

// A configuration with three faults stops start-up with both errors, each with its text. At this point of
// start-up the game's error texts are not loaded yet, so the text is the fallback unless they are.
TEST(EngineConfig, BrokenConfigurationReportsBothErrors) {
    ConfigFile file;
    file.width = 127;
    file.title = std::string(129, 'x');
    file.frameThread = 2;

    testing::RecordingMessageSink sink;
    // The reporter sets this flag when a stopping error is reported.
    std::uint8_t errorStop = 0;
    EngineErrorReporter reporter(sink, errorStop);
    EngineConfig config;
    EXPECT_EQ(loadEngineConfiguration(file.bytes(), kDesktopWidth, kDesktopHeight, config, reporter), 1);
    // Width 127 and frame-thread mode 2 both fall under 901020, which is reported once and before
    // the title's 901000.
    ASSERT_EQ(sink.errors.size(), 2u);
    EXPECT_EQ(sink.errors[0].code, 901020);
    EXPECT_EQ(sink.errors[1].code, 901000);
    for (const ReportedError& e : sink.errors) {
        EXPECT_TRUE(e.stop);
        // No error texts are loaded yet, so both reports carry the built-in fallback text.
        EXPECT_EQ(e.text, reporter.builtInTexts().fallback());
    }
    EXPECT_EQ(errorStop, 1);

    ByteWriter texts;
    // The table is a tag, version 1, a count of 2 and a zero, followed by code and NUL-ended text
    // pairs.
    texts.text("QVE0").u32(1).u32(2).u32(0);
    texts.u32(901020).cstring("bad qvcfg.qbn").u32(901000).cstring("title too long");
    ASSERT_TRUE(reporter.loadErrorTexts(texts.buffer()));
    // The second load appends to the same sink, so its reports are at indices 2 and 3.
    loadEngineConfiguration(file.bytes(), kDesktopWidth, kDesktopHeight, config, reporter);
    ASSERT_EQ(sink.errors.size(), 4u);
    EXPECT_EQ(sink.errors[2].text, "bad qvcfg.qbn");
    EXPECT_EQ(sink.errors[3].text, "title too long");
}

}  // namespace
}  // namespace qalen
