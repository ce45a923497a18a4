// The frames of a GIF layer: every image of the file, decoded to colour indices and kept with its placement,
// its graphic-control values and its own copy of the colour table. Only frame 0 is drawn into the layer;
// the others wait for whoever animates them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qalen::graphics {

// A file holds at most this many frames; images past it are skipped.
inline constexpr std::size_t kMaxGifFrames = 8192;

struct GifRgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct GifFrame {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t disposal = 0;  // 0..7
    bool transparent = false;
    std::uint16_t delay = 0;  // hundredths of a second
    std::uint8_t transparentIndex = 0;
    std::uint16_t loopCount = 1;  // from a looping application extension; 1 when none
    std::array<GifRgb, 256> colours{};
    std::vector<std::uint8_t> indices;  // width x height, rows top-down
};

using GifFrameTable = std::vector<GifFrame>;

}  // namespace qalen::graphics
