// Rectangles of pixels, inclusive on all four sides (left, top, right, bottom), in 64-bit signed
// coordinates: a layer's rectangle is (x, y, x + width - 1, y + height - 1). A rectangle with left > right or
// top > bottom is empty.
#pragma once

#include <algorithm>
#include <cstdint>

namespace qalen::graphics {

struct PixelRect {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = -1;
    std::int64_t bottom = -1;

    bool empty() const { return left > right || top > bottom; }
    std::int64_t width() const { return right - left + 1; }
    std::int64_t height() const { return bottom - top + 1; }
    bool contains(const PixelRect& other) const {
        return left <= other.left && top <= other.top && right >= other.right && bottom >= other.bottom;
    }
    PixelRect translated(std::int64_t dx, std::int64_t dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The rectangle of a w x h picture whose top-left corner is at (x, y).
inline PixelRect rect_at(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
    return {x, y, x + width - 1, y + height - 1};
}

// The common part (empty when they do not meet).
inline PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// The bounding box of both (of the other one when one is empty).
inline PixelRect bounding_box(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// A span of `length` pixels starting at `start`, clipped to a window of `windowLength` pixels starting at
// `windowStart`: where the visible part starts in the span (sourceOffset), where it starts in the window's
// coordinates, and how long it is. A length below 1 means nothing is visible.
struct ClippedSpan {
    std::int64_t sourceOffset = 0;
    std::int64_t start = 0;
    std::int64_t length = 0;
};

inline ClippedSpan clip_span(std::int64_t start, std::int64_t length, std::int64_t windowStart,
                             std::int64_t windowLength) {
    const bool leftOverflow = start < windowStart;
    const bool rightOverflow = start + length > windowStart + windowLength;
    if (leftOverflow && rightOverflow) return {windowStart - start, windowStart, windowLength};
    if (leftOverflow) return {windowStart - start, windowStart, start + length - windowStart};
    if (rightOverflow) return {0, start, windowStart + windowLength - start};
    return {0, start, length};
}

}  // namespace qalen::graphics
