/*
 * Fills destination rows by nearest-pixel sampling: each destination column and row index is
 * multiplied by a 16.16 step, shifted down and offset by the source rectangle's origin. Samples
 * outside the canvas become 0.
 */
#include "display/scale_nearest.hpp"

#include <algorithm>

namespace qalen::display {

void scale_nearest_rows(const NearestScale& s, std::int64_t firstRow, std::int64_t endRow) {
    if (s.destWidth <= 0 || s.destHeight <= 0) return;
    // Example: a 100-wide rectangle into 400 columns gives stepX = (100 << 16) / 400 = 16384, so
    // column 5 reads source column (5 * 16384 >> 16) = 1, plus left.
    const std::int64_t stepX = (s.sourceRect.width() << 16) / s.destWidth;
    const std::int64_t stepY = (s.sourceRect.height() << 16) / s.destHeight;
    for (std::int64_t j = firstRow; j < endRow; ++j) {
        std::uint32_t* out = s.destination + j * s.destWidth;
        const std::int64_t sy = ((j * stepY) >> 16) + s.sourceRect.top;
        if (sy < 0 || sy >= s.sourceHeight) {
            std::fill_n(out, s.destWidth, 0u);
            continue;
        }
        const std::uint32_t* row = s.source + sy * s.sourceWidth;
        for (std::int64_t i = 0; i < s.destWidth; ++i) {
            const std::int64_t sx = ((i * stepX) >> 16) + s.sourceRect.left;
            out[i] = sx < 0 || sx >= s.sourceWidth ? 0u : row[sx];
        }
    }
}

}  // namespace qalen::display
