/*
 * Computes window sizing as stateless arithmetic. The view size comes from comparing the logical
 * and screen aspect ratios. Full-screen modes are filtered by an aspect taken as truncated
 * thousandths and by size. Resizes are snapped to the logical aspect. Scaled sizes here truncate,
 * while aspect-kept sizes round to nearest.
 */
#include "display/view_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qalen::display {

namespace {

constexpr std::size_t kMaxModesLookedAt = 10000;

// a * b / c in 64 bits, truncated; c of 0 counts as 1.
int scaled(std::int64_t a, std::int64_t b, std::int64_t c) {
    // The product is taken in 64 bits, so it cannot overflow before the division. The quotient is
    // then narrowed back to int.
    return static_cast<int>(a * b / (c == 0 ? 1 : c));
}

}  // namespace

ViewSize computeViewSize(int lw, int lh, int sw, int sh, ViewScaling scaling, bool maximizedWindow,
                         int desktopWidth, int desktopHeight) {
    lw = std::max(lw, 1);
    lh = std::max(lh, 1);
    // "Wider": the screen is wider than the logical aspect, so the height limits the view.
    const bool wider = static_cast<double>(sh) <= static_cast<double>(lh) * sw / lw;
    const ViewSize byHeight{scaled(lw, sh, lh), sh, ViewMode::FitHeight};
    const ViewSize byWidth{sw, scaled(lh, sw, lw), ViewMode::FitWidth};
    if (maximizedWindow) scaling = ViewScaling::Fit;
    ViewSize view;
    switch (scaling) {
        case ViewScaling::Fit:
            view = wider ? byHeight : byWidth;
            break;
        case ViewScaling::Fill:
            // Returning here skips the half-desktop fallback below.
            return wider ? byWidth : byHeight;
        case ViewScaling::Stretch:
            view = {sw, sh, ViewMode::Stretched};
            break;
        case ViewScaling::None:
            view = {lw, lh, ViewMode::Unscaled};
            break;
    }
    // Both sides are replaced with halves of the desktop regardless of the view's aspect: a
    // 1440x1080 view on a 1280x1024 desktop becomes 640x512.
    if (view.width > desktopWidth || view.height > desktopHeight) {
        view.width = desktopWidth / 2;
        view.height = desktopHeight / 2;
    }
    return view;
}

std::optional<platform::DisplayMode> chooseFullScreenMode(const std::vector<platform::DisplayMode>& modes,
                                                          int desktopWidth, int desktopHeight, int lw, int lh,
                                                          int bitsPerPixel) {
    if (desktopHeight <= 0) return std::nullopt;
    // Example: 1920x1080 gives 1777, and so does 1280x720, so the two count as the same aspect.
    const std::int64_t aspect = static_cast<std::int64_t>(desktopWidth) * 1000 / desktopHeight;
    std::optional<platform::DisplayMode> best;
    const std::size_t count = std::min(modes.size(), kMaxModesLookedAt);
    for (std::size_t i = 0; i < count; ++i) {
        const platform::DisplayMode& m = modes[i];
        if (m.height <= 0 || static_cast<std::int64_t>(m.width) * 1000 / m.height != aspect) continue;
        if (m.width < lw || m.height < lh || m.bitsPerPixel != bitsPerPixel) continue;
        // Only a strictly smaller mode replaces best, by width first and then height, so among
        // equal modes the earliest stays.
        if (!best || m.width < best->width || (m.width == best->width && m.height < best->height)) best = m;
    }
    return best;
}

ClientSize keepAspect(int oldWidth, int oldHeight, int newWidth, int newHeight, int lw, int lh, int maxWidth,
                      int maxHeight) {
    const double aspect = lh <= 0 ? 1.0 : static_cast<double>(lw) / lh;
    auto heightFor = [&](int width) { return static_cast<int>(std::lround(width / aspect)); };
    auto widthFor = [&](int height) { return static_cast<int>(std::lround(height * aspect)); };
    ClientSize size;
    // Example: aspect 4:3, old 640x480 dragged to 700x490. Width moved 60 and height 10, so width
    // leads and height = lround(700 / 1.333…) = 525.
    if (std::abs(newWidth - oldWidth) >= std::abs(newHeight - oldHeight))
        size = {newWidth, heightFor(newWidth)};
    else
        size = {widthFor(newHeight), newHeight};
    // Within the limit, the limiting dimension wins.
    if (maxWidth > 0 && size.width > maxWidth) size = {maxWidth, heightFor(maxWidth)};
    // This runs after the width limit, so when both limits bind the height cap can bring the width
    // below maxWidth.
    if (maxHeight > 0 && size.height > maxHeight) size = {widthFor(maxHeight), maxHeight};
    size.width = std::max(size.width, 1);
    size.height = std::max(size.height, 1);
    return size;
}

ClientSize minimumClient(int lw, int lh) {
    if (lw <= 0 || lh <= 0) return {1, 1};
    const double aspect = static_cast<double>(lw) / lh;
    // Example: 400x200 gives aspect 2.0 and m = 50, so the minimum client is 100x50.
    const int m = std::min(lw, lh) / 4;
    return {std::max(static_cast<int>(aspect * m), 1), std::max(m, 1)};
}

}  // namespace qalen::display
