// Presentation: each window shows the canvas of its displayed set.
//
// A frame shows what was recomposed: the set's frame bounds, or the whole canvas when the set asks for it or
// the window's view changed. (Composition clears the set's present-whole flag, so that flag alone would let a
// normally redrawn frame go unseen; the frame bounds carry every change.) Window 0 shows its canvas 1:1 at
// the view offset when the view has the canvas size, else the whole canvas scaled into the scale buffer by
// the sharpened bilinear or the nearest-pixel scaler, rows split over the workers (jobs 21 and 11).
#include <vector>

#include "display/display_service.hpp"
#include "display/scale_bilinear.hpp"
#include "display/scale_nearest.hpp"

namespace qalen::display {

namespace {

constexpr int kJobScaleNearest = 11;
constexpr int kJobScaleBilinear = 21;

}  // namespace

void DisplayService::registerScalerJobs() {
    layers_.workers().register_kind<NearestScale>(
        kJobScaleNearest, [](const NearestScale& scale, const graphics::RowBand& band) {
            scale_nearest_rows(scale, band.first, band.end);
        });
    layers_.workers().register_kind<BilinearScale>(
        kJobScaleBilinear, [](const BilinearScale& scale, const graphics::RowBand& band) {
            scale_bilinear_rows(scale, band.first, band.end);
        });
}

MainWindowScaler DisplayService::mainWindowScaler() const {
    const ViewGeometry& v = state_.view;
    // Full screen without the engine's own scaling was a stretch by the desktop's blitter; the nearest-pixel
    // scaler stands in for it.
    if (v.fullScreen && state_.fullScreenScaling == 0) return MainWindowScaler::Nearest;
    if (v.maximized && !v.fullScreen) return MainWindowScaler::Bilinear;
    return state_.bilinear != 0 ? MainWindowScaler::Bilinear : MainWindowScaler::Nearest;
}

PresentOutcome DisplayService::presentWindow(int index) {
    if (index < 0 || index >= kWindowCount || !state_.windows[static_cast<std::size_t>(index)].exists)
        return PresentOutcome::Continue;
    WindowRecord& record = state_.windows[static_cast<std::size_t>(index)];
    const ObjectNode* node = layers_.displayedSet(index);
    const graphics::LayerRecord* canvas = node ? graphics::layer_of(*node) : nullptr;
    if (canvas == nullptr || !canvas->visible || canvas->ownBuffer.empty() ||
        canvas->ownBuffer.width() != canvas->width || canvas->ownBuffer.height() != canvas->height) {
        // Black in every frame while nothing is shown; the picture comes back whole.
        presentBlack(index);
        record.presentWholePending = true;
        return PresentOutcome::Continue;
    }
    const bool whole = canvas->presentWhole || record.presentWholePending;
    const graphics::PixelRect bounds =
        whole ? canvas->ownRect() : graphics::intersect(canvas->frameBounds, canvas->ownRect());
    if (bounds.empty()) return PresentOutcome::Continue;
    if (record.clearPending) presentBlack(index);
    record.clearPending = false;
    record.presentWholePending = false;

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
    const ViewGeometry& view = state_.view;
    graphics::PixelBuffer& buffer = state_.scaleBuffer;
    // Without a scale buffer of the view size (too large, or memory ran short) nothing scaled is shown until
    // the next view change that allocates one.
    if (buffer.empty() || buffer.width() != view.viewWidth || buffer.height() != view.viewHeight) return;
    if (mainWindowScaler() == MainWindowScaler::Bilinear) {
        BilinearPlan& plan = bilinearPlan_;
        if (plan.sourceWidth != canvas.width || plan.sourceHeight != canvas.height ||
            plan.scale.destWidth != view.viewWidth || plan.scale.destHeight != view.viewHeight) {
            plan.sourceWidth = canvas.width;
            plan.sourceHeight = canvas.height;
            plan.scale =
                plan_bilinear(nullptr, nullptr, canvas.width, canvas.height, 0, 0, (canvas.width - 1) * 100,
                              (canvas.height - 1) * 100, view.viewWidth, view.viewHeight);
        }
        plan.scale.destination = buffer.data();
        plan.scale.source = canvas.ownBuffer.data();
        layers_.workers().run_job(kJobScaleBilinear, plan.scale, view.viewHeight);
    } else {
        NearestScale scale;
        scale.destination = buffer.data();
        scale.source = canvas.ownBuffer.data();
        scale.sourceRect = canvas.ownRect();
        scale.sourceWidth = canvas.width;
        scale.sourceHeight = canvas.height;
        scale.destWidth = view.viewWidth;
        scale.destHeight = view.viewHeight;
        layers_.workers().run_job(kJobScaleNearest, scale, view.viewHeight);
    }
    // Centred by the view offset in full screen and when maximised; windowed, at the set's position.
    const bool centred = view.fullScreen || view.maximized;
    const int x = centred ? view.viewOffsetX : static_cast<int>(canvas.x);
    const int y = centred ? view.viewOffsetY : static_cast<int>(canvas.y);
    screen_.present(index, reinterpret_cast<const std::uint8_t*>(buffer.data()), view.viewWidth,
                    view.viewHeight, view.viewWidth * 4, x, y);
}

void DisplayService::presentBlack(int index) {
    const platform::WindowState window = screen_.state(index);
    if (window.clientWidth <= 0 || window.clientHeight <= 0) return;
    blackRow_.assign(static_cast<std::size_t>(window.clientWidth), 0u);
    // One row, presented with a stride of 0, covers the whole client area.
    screen_.present(index, reinterpret_cast<const std::uint8_t*>(blackRow_.data()), window.clientWidth,
                    window.clientHeight, 0, 0, 0);
}

}  // namespace qalen::display
