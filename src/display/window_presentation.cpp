// Presentation: each window shows the canvas of its displayed set. What was recomposed in the frame (the
// set's frame bounds, or all of it when the whole canvas is to be presented) is copied 1:1; window 0 shows
// its canvas scaled into the scale buffer when the view size differs from the canvas size.
#include <vector>

#include "display/display_service.hpp"
#include "display/scale_nearest.hpp"

namespace qalen::display {

namespace {

constexpr int kJobScaleNearest = 11;

}  // namespace

void DisplayService::registerScalerJobs() {
    layers_.workers().register_kind<NearestScale>(
        kJobScaleNearest, [](const NearestScale& scale, const graphics::RowBand& band) {
            scale_nearest_rows(scale, band.first, band.end);
        });
}

PresentOutcome DisplayService::presentWindow(int index) {
    if (index < 0 || index >= kWindowCount || !state_.windows[static_cast<std::size_t>(index)].exists)
        return PresentOutcome::Continue;
    const ObjectNode* node = layers_.displayedSet(index);
    const graphics::LayerRecord* canvas = node ? graphics::layer_of(*node) : nullptr;
    if (canvas == nullptr || !canvas->visible || canvas->ownBuffer.empty() ||
        canvas->ownBuffer.width() != canvas->width || canvas->ownBuffer.height() != canvas->height) {
        presentBlack(index);
        return PresentOutcome::Continue;
    }
    const graphics::PixelRect bounds = canvas->presentWhole
                                           ? canvas->ownRect()
                                           : graphics::intersect(canvas->frameBounds, canvas->ownRect());
    if (bounds.empty()) return PresentOutcome::Continue;

    const ViewGeometry& view = state_.view;
    if (index == 0 && (view.viewWidth != canvas->width || view.viewHeight != canvas->height)) {
        presentScaled(index, *canvas);
        return PresentOutcome::Continue;
    }
    const int offsetX = index == 0 ? view.viewOffsetX : 0;
    const int offsetY = index == 0 ? view.viewOffsetY : 0;
    const std::uint32_t* first = canvas->ownBuffer.row(bounds.top) + bounds.left;
    screen_.present(index, reinterpret_cast<const std::uint8_t*>(first), static_cast<int>(bounds.width()),
                    static_cast<int>(bounds.height()), canvas->width * 4,
                    offsetX + static_cast<int>(canvas->x + bounds.left),
                    offsetY + static_cast<int>(canvas->y + bounds.top));
    return PresentOutcome::Continue;
}

void DisplayService::presentScaled(int index, const graphics::LayerRecord& canvas) {
    // Nearest-pixel scaling of the whole canvas into the view.
    const ViewGeometry& view = state_.view;
    graphics::PixelBuffer& buffer = state_.scaleBuffer;
    if (buffer.empty() || buffer.width() != view.viewWidth || buffer.height() != view.viewHeight) return;
    NearestScale scale;
    scale.destination = buffer.data();
    scale.source = canvas.ownBuffer.data();
    scale.sourceRect = canvas.ownRect();
    scale.sourceWidth = canvas.width;
    scale.sourceHeight = canvas.height;
    scale.destWidth = view.viewWidth;
    scale.destHeight = view.viewHeight;
    layers_.workers().run_job(kJobScaleNearest, scale, view.viewHeight);
    screen_.present(index, reinterpret_cast<const std::uint8_t*>(buffer.data()), view.viewWidth,
                    view.viewHeight, view.viewWidth * 4, view.viewOffsetX, view.viewOffsetY);
}

void DisplayService::presentBlack(int index) {
    const platform::WindowState window = screen_.state(index);
    if (window.clientWidth <= 0 || window.clientHeight <= 0) return;
    const std::vector<std::uint32_t> black(
        static_cast<std::size_t>(window.clientWidth) * static_cast<std::size_t>(window.clientHeight), 0u);
    screen_.present(index, reinterpret_cast<const std::uint8_t*>(black.data()), window.clientWidth,
                    window.clientHeight, window.clientWidth * 4, 0, 0);
}

}  // namespace qalen::display
