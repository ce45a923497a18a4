// The compiled engine configuration qvbin\qvcfg.qbn: screen size, window title and style, threading model,
// development mode, sound requirement and the data-file search switches, fixed by the game's project.
//
// Layout (little-endian): 16 bytes of tag, version and reserved space; i32 width and height at 16 and 20;
// 4-byte switches at 24 (show at first frame), 40 (frame-thread mode), 44 (development mode), 48 (sound), 52
// (resizable frame), 56 (framed window), 60 (reserved), 64 and 68 (folder first in development / release), of
// which only the low byte is kept; 8 image-format and 4 sound-format codes at 28 and 36; u16 title length at
// 76 and the title after it, without a terminator.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/byte_reader.hpp"

namespace qalen {

class ErrorReporter;

struct EngineConfig {
    std::int32_t screenWidth = 0;  // the desktop size when the file gives 0 x 0
    std::int32_t screenHeight = 0;
    std::uint8_t showAtFirstFrame = 0;               // 1: the main window is shown on the first frame
    std::array<std::uint8_t, 8> imageFormatOrder{};  // the extension completion consults the first seven
    std::array<std::uint8_t, 4> soundFormatOrder{};  // and the first two of these
    std::uint8_t frameThreadMode = 0;                // 0 or 1
    std::uint8_t developmentMode = 0;
    std::uint8_t sound = 0;  // 0 none; 1 wanted, silent when it fails; 2 required
    std::uint8_t resizableFrame = 0;
    std::uint8_t framedWindow = 0;  // 0: borderless popup window; 1: with a caption
    std::uint8_t reserved60 = 0;
    std::uint8_t folderFirstInDevelopment = 0;
    std::uint8_t folderFirstInRelease = 0;
    std::string title;  // CP932, at most 128 bytes, never empty

    // Largest GPU texture size; 0 until set. Loading the configuration sets a size that is still 0 to the
    // smallest of 256, 512, 1024 and 2048 that holds the screen size, else 4096.
    std::int32_t gpuTextureWidth = 0;
    std::int32_t gpuTextureHeight = 0;
};

// Reads a qvcfg.qbn image into `config`. Result 0: read; 1: invalid content, already reported with the stop
// flag (901020 for a screen size outside 128..8192 x 16..8192 other than 0 x 0, a frame-thread mode other
// than 0 or 1, or a file too short for its fields; 901000 for a title longer than 128 bytes). `config` is
// changed only when the content is valid. (A missing or unreadable file is the data-file lookup's to report:
// result -1.)
int loadEngineConfiguration(ByteSpan image, std::int32_t desktopWidth, std::int32_t desktopHeight,
                            EngineConfig& config, ErrorReporter& errors);

// The smallest of 256, 512, 1024 and 2048 that is not below `size`, else 4096.
std::int32_t gpuTextureSizeFor(std::int32_t size);

}  // namespace qalen
