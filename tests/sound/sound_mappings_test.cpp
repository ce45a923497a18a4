/*
 * Table checks for the mappings from script settings to sound values: volume and pan become
 * centibels, a frequency setting scales the file's rate, and centibels become linear stereo gains.
 * Volume follows 4000 times the log of setting over 256, truncated. For example, 128 gives 4000 *
 * log10(0.5) = -1204.1, so -1204.
 */
#include "sound/sound_mappings.hpp"

#include <gtest/gtest.h>

namespace qalen::sound {
namespace {

struct Mapping {
    int setting;
    int expected;
};

TEST(SoundMappings, VolumeIsFourThousandLogTruncatedAndClamped) {
    const Mapping cases[] = {{0, -10000}, {1, -9632}, {2, -8428}, {64, -2408}, {128, -1204},
                             {255, -6},   {256, 0},   {300, 0},   {-5, -10000}};
    for (const auto& c : cases) EXPECT_EQ(volumeToCentibels(c.setting), c.expected) << "volume " << c.setting;
}

TEST(SoundMappings, PanAttenuatesTheFarSideAndOutOfRangeIsCentre) {
    // Pan 256 is centre; 128 gives -1204 and 384 gives +1204, the same log mirrored. -1 and 513
    // fall back to centre.
    const Mapping cases[] = {{0, -10000}, {1, -9632},   {128, -1204}, {256, 0}, {384, 1204},
                             {511, 9632}, {512, 10000}, {-1, 0},      {513, 0}};
    for (const auto& c : cases) EXPECT_EQ(panToCentibels(c.setting), c.expected) << "pan " << c.setting;
}

TEST(SoundMappings, FrequencyScalesTheFileRateByHalfEachWay) {
    struct Case {
        int setting;
        std::uint32_t fileRate;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0, 8000, 4000},     {1, 8000, 4016},    {256, 8000, 8000},   {512, 8000, 12000},  {600, 8000, 8000},
        {0, 22050, 11025},   {1, 22050, 11069},  {255, 22050, 22007}, {512, 22050, 33075}, {0, 44100, 22050},
        {512, 44100, 66150}, {-1, 44100, 44100}, {383, 44100, 55038}, {257, 11025, 11046},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frequencyToRate(c.setting, c.fileRate), c.expected) << c.setting << " at " << c.fileRate;
}

TEST(SoundMappings, GainsFollowVolumeAndPanInDecibels) {
    struct Case {
        int volume;
        int pan;
        float left;
        float right;
    };
    const Case cases[] = {
        {0, 0, 1.0f, 1.0f},
        {-2000, 0, 0.1f, 0.1f},
        {-600, 0, 0.501187f, 0.501187f},
        {0, -2000, 1.0f, 0.1f},  // negative pan attenuates the right side
        {0, 2000, 0.1f, 1.0f},
        {-2000, 2000, 0.01f, 0.1f},
        {-10000, 0, 0.0f, 0.0f},  // silence is exact
        {0, 10000, 0.0f, 1.0f},
        {-5000, -6000, 0.00316228f, 0.0f},
    };
    for (const auto& c : cases) {
        const StereoGain g = centibelGains(c.volume, c.pan);
        EXPECT_NEAR(g.left, c.left, 1e-6f) << c.volume << "/" << c.pan;
        EXPECT_NEAR(g.right, c.right, 1e-6f) << c.volume << "/" << c.pan;
    }
}

}  // namespace
}  // namespace qalen::sound
