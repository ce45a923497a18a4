// The sharpened bilinear scaler: a rectangle of a canvas, given in hundredths of a pixel, stretched or shrunk
// to a destination size. Positions are fixed point in 1/256 pixel; every fraction is sharpened before it
// weights the four neighbours, and each channel is blended in 16-bit integer arithmetic, so the result is the
// same bytes on every machine and with any number of workers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qalen::display {

// One axis of a scale: for each destination column (or row) the source column it starts at and the sharpened
// weight of the next one. A source index of -1 marks a destination pixel whose source lies outside the
// canvas: it is transparent black.
struct BilinearAxis {
    std::vector<std::int32_t> source;
    std::vector<std::uint8_t> weight;
};

// The axis of `destSize` destination pixels whose first and last map to the source positions `first100` and
// `last100` (hundredths of a pixel) of a source `sourceSize` pixels long.
BilinearAxis bilinear_axis(std::int64_t first100, std::int64_t last100, std::int64_t destSize,
                           std::int64_t sourceSize);

// The fraction byte after sharpening: clamp(trunc((f - 128) * 1.25 + 128), 0, 255).
std::uint8_t sharpened_fraction(std::uint8_t fraction);

struct BilinearScale {
    std::uint32_t* destination = nullptr;   // destWidth x destHeight, stride destWidth
    const std::uint32_t* source = nullptr;  // sourceWidth x sourceHeight, stride sourceWidth
    std::int64_t sourceWidth = 0;
    std::int64_t sourceHeight = 0;
    std::int64_t destWidth = 0;
    std::int64_t destHeight = 0;
    BilinearAxis columns;  // destWidth entries
    BilinearAxis rows;     // destHeight entries
};

// Sets up a scale of the source rectangle (left100, top100)..(right100, bottom100), in hundredths of a pixel,
// into the whole destination.
BilinearScale plan_bilinear(std::uint32_t* destination, const std::uint32_t* source, std::int64_t sourceWidth,
                            std::int64_t sourceHeight, std::int64_t left100, std::int64_t top100,
                            std::int64_t right100, std::int64_t bottom100, std::int64_t destWidth,
                            std::int64_t destHeight);

// Writes destination rows [firstRow, endRow) (the fastest form this machine has; all forms give the same
// bytes).
void scale_bilinear_rows(const BilinearScale& scale, std::int64_t firstRow, std::int64_t endRow);
// The plain form, the reference the faster one is tested against.
void scale_bilinear_rows_scalar(const BilinearScale& scale, std::int64_t firstRow, std::int64_t endRow);

}  // namespace qalen::display
