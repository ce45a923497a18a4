/*
 * Applies a layer's colour balance and saturation to packed pixels with alpha in the top byte, red
 * in bits 16-23, green in 8-15 and blue in 0-7. Colour balance turns each component into a
 * 256-entry table, so every pixel costs three lookups. Saturation is worked out pixel by pixel,
 * because its limit depends on all three channels at once.
 */
#include "graphics/colour_adjustment.hpp"

#include <algorithm>
#include <array>

namespace qalen::graphics {

namespace {

// Example: v = 192 and c = 100 give (155 * 64) >> 7 = 77, so the result is 177. The result stays
// within c..255 or 0..c and so fits a byte; v = 255 lifts 0 only to 253.
std::int32_t balanced_channel(std::int32_t c, std::int32_t v) {
    if (v > 128) return c + (((255 - c) * (v - 128)) >> 7);
    if (v < 128) return c - ((c * (128 - v)) >> 7);
    return c;
}

using ChannelTable = std::array<std::uint8_t, 256>;

ChannelTable balance_table(std::int32_t v) {
    ChannelTable table{};
    for (std::int32_t c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(balanced_channel(c, v));
    return table;
}

std::uint32_t channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFFu;
}

}  // namespace

// Builds all three tables for this one pixel.
std::uint32_t colour_balanced(std::uint32_t pixel, std::int32_t balance) {
    apply_colour_balance(&pixel, 1, balance);
    return pixel;
}

void apply_colour_balance(std::uint32_t* pixels, std::size_t count, std::int32_t balance) {
    // The components come from the low 24 bits whatever lies above them.
    const ChannelTable red = balance_table((balance >> 16) & 0xFF);
    const ChannelTable green = balance_table((balance >> 8) & 0xFF);
    const ChannelTable blue = balance_table(balance & 0xFF);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        pixels[i] = (p & 0xFF000000u) | (std::uint32_t{red[channel(p, 16)]} << 16) |
                    (std::uint32_t{green[channel(p, 8)]} << 8) | blue[channel(p, 0)];
    }
}

std::uint32_t saturated(std::uint32_t pixel, std::int32_t g) {
    const std::int32_t c[3] = {static_cast<std::int32_t>(channel(pixel, 0)),
                               static_cast<std::int32_t>(channel(pixel, 8)),
                               static_cast<std::int32_t>(channel(pixel, 16))};
    const std::int32_t grey = (c[0] + c[1] + c[2]) / 3;
    std::int32_t out[3];
    if (g < 128) {
        const std::int32_t t = 128 - g;
        // g = 0 gives t = 128, so each channel becomes grey exactly.
        for (int i = 0; i < 3; ++i) out[i] = c[i] + (((grey - c[i]) * t) >> 7);
    } else if (g > 128) {
        // Each channel that the full factor would push out of range limits the factor on its own.
        const std::int32_t o = g - 128;
        std::int32_t f = o;
        for (int i = 0; i < 3; ++i) {
            const std::int32_t moved = c[i] + ((o * (c[i] - grey)) >> 7);
            // A channel above 255 must lie above grey and one below 0 must lie below it, so
            // neither divisor is zero. Example: B, G, R = 200, 100, 60, grey 120, g = 256: blue
            // would reach 280, so f = 55 * 128 / 80 = 88 and blue ends at 200 + 55 = 255.
            if (moved > 255)
                f = std::min(f, (255 - c[i]) * 128 / (c[i] - grey));
            else if (moved < 0)
                f = std::min(f, c[i] * 128 / (grey - c[i]));
        }
        for (int i = 0; i < 3; ++i) out[i] = c[i] + ((f * (c[i] - grey)) >> 7);
    } else {
        return pixel;
    }
    return (pixel & 0xFF000000u) | (static_cast<std::uint32_t>(out[2]) << 16) |
           (static_cast<std::uint32_t>(out[1]) << 8) | static_cast<std::uint32_t>(out[0]);
}

void apply_saturation(std::uint32_t* pixels, std::size_t count, std::int32_t saturation) {
    // 128 is neutral, so the loop is skipped.
    if (saturation == 128) return;
    for (std::size_t i = 0; i < count; ++i) pixels[i] = saturated(pixels[i], saturation);
}

}  // namespace qalen::graphics
