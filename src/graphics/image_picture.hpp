// The pictures the image operations work on: plain views of 32-bit BGRA pixels, rows top-down, stride =
// width. The operations are pure functions of such views; the command resolves layers, makes buffers and
// places the results.
#pragma once

#include <cstdint>

#include "graphics/pixel_buffer.hpp"

namespace qalen::graphics {

struct ConstPicture {
    const std::uint32_t* pixels = nullptr;
    std::int64_t width = 0;
    std::int64_t height = 0;

    const std::uint32_t* row(std::int64_t y) const { return pixels + y * width; }
    std::uint32_t at(std::int64_t x, std::int64_t y) const { return pixels[y * width + x]; }
};

struct Picture {
    std::uint32_t* pixels = nullptr;
    std::int64_t width = 0;
    std::int64_t height = 0;

    std::uint32_t* row(std::int64_t y) const { return pixels + y * width; }
    std::uint32_t& at(std::int64_t x, std::int64_t y) const { return pixels[y * width + x]; }
    operator ConstPicture() const { return {pixels, width, height}; }
};

inline Picture picture_of(PixelBuffer& buffer) {
    return {buffer.data(), buffer.width(), buffer.height()};
}
inline ConstPicture picture_of(const PixelBuffer& buffer) {
    return {buffer.data(), buffer.width(), buffer.height()};
}

// Channel access: byte 0 blue, 1 green, 2 red, 3 alpha.
inline int channel(std::uint32_t pixel, int c) {
    return static_cast<int>((pixel >> (8 * c)) & 0xFFu);
}
inline std::uint32_t pack_pixel(int b, int g, int r, int a) {
    return static_cast<std::uint32_t>(b) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(a) << 24;
}
inline constexpr std::uint32_t kAlphaMask = 0xFF000000u;
inline constexpr std::uint32_t kColourMask = 0x00FFFFFFu;

}  // namespace qalen::graphics
