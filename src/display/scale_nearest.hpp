// The nearest-pixel scaler: a rectangle of a canvas stretched or shrunk to a destination size in 16.16
// fixed point. Destination pixels whose source lies outside the canvas are transparent black.
#pragma once

#include <cstdint>

#include "graphics/pixel_rect.hpp"

namespace qalen::display {

struct NearestScale {
    std::uint32_t* destination = nullptr;   // destWidth x destHeight, stride destWidth
    const std::uint32_t* source = nullptr;  // sourceWidth x sourceHeight, stride sourceWidth
    graphics::PixelRect sourceRect;         // the part of the source that fills the destination
    std::int64_t sourceWidth = 0;
    std::int64_t sourceHeight = 0;
    std::int64_t destWidth = 0;
    std::int64_t destHeight = 0;
};

// Writes destination rows [firstRow, endRow).
void scale_nearest_rows(const NearestScale& scale, std::int64_t firstRow, std::int64_t endRow);

}  // namespace qalen::display
