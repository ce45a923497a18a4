// The player's settings file qvcfg.dat beside the executable: 32 little-endian u32 values (drawing method,
// processor features, full-screen behaviour ...), written by the engine-settings program.
//
// It is read as one 128-byte block into a zeroed buffer, so a shorter file reads as zeros past its end (and
// an empty file as all zeros). An absent file changes nothing. A value outside those listed for its index
// leaves that setting as it was; indexes not listed are ignored. The fixed renderer values are set after
// every read, whatever the file holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/byte_reader.hpp"

namespace qalen {

struct UserSettings {
    static constexpr std::size_t kValueCount = 32;

    std::uint8_t moviePlayer = 0;          // [0] window movies: 0 MCI, 1 DirectShow
    std::uint8_t value1 = 0;               // [1] stored only
    std::uint8_t useSse = 0;               // [2] SSE forms of the pixel kernels and memory copies
    std::uint8_t useSse2 = 0;              // [3] SSE2 form of the memory copies
    std::uint8_t singleWorker = 0;         // [4] 0 in the file: one worker thread instead of up to 4
    std::uint8_t value5 = 0;               // [5] stored only
    std::uint8_t noDisplayModeChange = 0;  // [6] full screen: 0 changes the display mode, 1 does not
    std::uint8_t fullScreenScaling = 1;    // [7] 1 fit, 2 fill, 3 stretch, 0 none (file values 0, 1, 2, 3)
    // [8] drawing method: file value 0 and 1 GPU drawing (levels 3 and 2), 2 CPU with bilinear scaling (level
    // 1), 3 CPU with nearest-pixel scaling (level 0). Without the file: CPU with bilinear scaling.
    std::uint8_t drawingLevel = 1;
    std::uint8_t gpuDrawing = 0;
    std::uint8_t bilinear = 1;
    std::uint8_t captionDoubleClickEvent = 0;    // [9] a caption double-click becomes the engine's own event
    std::uint8_t scriptSwitch = 0;               // [10] readable by scripts
    std::uint8_t mixedVertexProcessing = 0;      // [12] 0 hardware, 1 mixed, to start with
    std::uint8_t texture16Bit = 0;               // [13] 1: A4R4G4B4 textures with 16-bit depth; 0: 32-bit
    std::uint8_t dither16Bit = 0;                // [14]
    std::uint8_t value15 = 0;                    // [15] 0..2, stored only
    std::uint8_t disableDesktopComposition = 0;  // [22]

    // Fixed after every read.
    std::int32_t maxTileWidth = 512;
    std::int32_t maxTileHeight = 256;
    std::uint8_t linearMagnification = 1;
    std::uint8_t linearMinification = 1;
    std::uint8_t mipFiltering = 0;
    std::uint8_t mipChains = 0;

    // The file's values as last read, so writing keeps the indexes this engine does not use.
    std::array<std::uint32_t, kValueCount> fileValues{};
};

// Applies a qvcfg.dat image (nullopt: no file) to `settings`. Always succeeds.
void readUserSettings(std::optional<ByteSpan> file, UserSettings& settings);

// The 128-byte qvcfg.dat that reads back as `settings`.
Bytes writeUserSettings(const UserSettings& settings);

}  // namespace qalen
