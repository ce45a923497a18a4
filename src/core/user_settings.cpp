/*
 * Converts between the 128-byte qvcfg.dat image and UserSettings. Reading checks each listed index
 * and keeps all raw values; writing starts from those raw values and overwrites the listed indexes
 * from the fields. A read followed by a write keeps unlisted indexes, but replaces rejected listed
 * values with the fields' current values.
 */
#include "core/user_settings.hpp"

#include <algorithm>

namespace qalen {
namespace {

constexpr std::size_t kFileBytes = UserSettings::kValueCount * 4;

// Stores `value` when it is at most `highest`; other values leave the setting alone.
void storeUpTo(std::uint8_t& setting, std::uint32_t value, std::uint32_t highest) {
    // Example: storeUpTo(x, 2, 1) leaves x unchanged.
    if (value <= highest) setting = static_cast<std::uint8_t>(value);
}

void setFixedValues(UserSettings& s) {
    s.maxTileWidth = 512;
    s.maxTileHeight = 256;
    s.linearMagnification = 1;
    s.linearMinification = 1;
    s.mipFiltering = 0;
    s.mipChains = 0;
    // Any nonzero bilinear becomes 1.
    s.bilinear = s.bilinear ? 1 : 0;
}

}  // namespace

void readUserSettings(std::optional<ByteSpan> file, UserSettings& s) {
    if (file) {
        std::array<std::uint8_t, kFileBytes> block{};
        // A file longer than 128 bytes is cut. A shorter one leaves zeros, which are then applied
        // like real values; for example, a zero at index 4 sets singleWorker.
        std::copy_n(file->begin(), std::min(file->size(), kFileBytes), block.begin());
        ByteReader reader(block.data(), block.size());
        std::array<std::uint32_t, UserSettings::kValueCount> v{};
        for (std::uint32_t& value : v) reader.u32(value);
        // Raw values are kept even when rejected below, so writing can restore the indexes this
        // code ignores.
        s.fileValues = v;

        storeUpTo(s.moviePlayer, v[0], 1);
        storeUpTo(s.value1, v[1], 1);
        storeUpTo(s.useSse, v[2], 1);
        storeUpTo(s.useSse2, v[3], 1);
        // This index has no range check: any nonzero value clears singleWorker.
        s.singleWorker = v[4] == 0 ? 1 : 0;
        storeUpTo(s.value5, v[5], 1);
        storeUpTo(s.noDisplayModeChange, v[6], 1);
        // Shifts by one: file values 0, 1, 2, 3 give 1, 2, 3, 0.
        if (v[7] <= 3) s.fullScreenScaling = static_cast<std::uint8_t>((v[7] + 1) % 4);
        if (v[8] <= 3) {
            // Example: 1 gives level 2 with GPU drawing and bilinear on; 3 gives level 0 with both
            // off.
            s.drawingLevel = static_cast<std::uint8_t>(3 - v[8]);
            s.gpuDrawing = v[8] <= 1 ? 1 : 0;
            s.bilinear = v[8] <= 2 ? 1 : 0;
        }
        storeUpTo(s.captionDoubleClickEvent, v[9], 1);
        storeUpTo(s.scriptSwitch, v[10], 1);
        storeUpTo(s.mixedVertexProcessing, v[12], 1);
        storeUpTo(s.texture16Bit, v[13], 1);
        storeUpTo(s.dither16Bit, v[14], 1);
        storeUpTo(s.value15, v[15], 2);
        storeUpTo(s.disableDesktopComposition, v[22], 1);
    }
    setFixedValues(s);
}

Bytes writeUserSettings(const UserSettings& s) {
    std::array<std::uint32_t, UserSettings::kValueCount> v = s.fileValues;
    v[0] = s.moviePlayer;
    v[1] = s.value1;
    v[2] = s.useSse;
    v[3] = s.useSse2;
    v[4] = s.singleWorker ? 0 : 1;
    v[5] = s.value5;
    v[6] = s.noDisplayModeChange;
    // Reverses the read shift: setting 0 is written as 3, and 1 as 0.
    v[7] = (s.fullScreenScaling + 3u) % 4u;
    // Levels above 3 are clamped and so write 0. gpuDrawing and bilinear are not written, since a
    // read derives them from this value.
    v[8] = 3u - std::min<std::uint32_t>(s.drawingLevel, 3);
    v[9] = s.captionDoubleClickEvent;
    v[10] = s.scriptSwitch;
    v[12] = s.mixedVertexProcessing;
    v[13] = s.texture16Bit;
    v[14] = s.dither16Bit;
    v[15] = s.value15;
    v[22] = s.disableDesktopComposition;
    ByteWriter writer;
    for (std::uint32_t value : v) writer.u32(value);
    return writer.take();
}

}  // namespace qalen
