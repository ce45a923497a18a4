// Resizing and rotation for the image operation command.
#include <algorithm>
#include <cstring>
#include <optional>

#include "base/error_codes.hpp"
#include "graphics/image_operation_run.hpp"
#include "graphics/image_resize.hpp"
#include "graphics/image_rotation.hpp"

namespace qalen::graphics {

using namespace image_selector;

namespace {

constexpr std::int64_t kMaxOutputSize = 8192;

// Copies `buffer` into the layer's own buffer when that has the same size, keeping the buffer the layer has.
bool write_in_place(LayerRecord& record, const PixelBuffer& buffer) {
    PixelBuffer& own = record.ownBuffer;
    if (own.empty() || own.width() != buffer.width() || own.height() != buffer.height()) return false;
    std::memcpy(own.data(), buffer.data(), own.pixelCount() * 4);
    record.invalidateAdjustedCopy();
    return true;
}

}  // namespace

int ImageOperation::resize(int selector) {
    // Only value 1 names a filter for the selectors after the first; other values have none and do nothing.
    if (selector != kResizeNearest && r_.number(selector) != 1) return 0;
    const std::optional<ConstPicture> source = sourcePicture();
    const PixelRect given = givenRectangle();
    // The source rectangle is not limited to the picture (what lies outside scales to transparent black), but
    // nothing further out than a few pictures' widths can matter.
    auto inHundredths = [](std::optional<std::int64_t> given100, std::int64_t pixels) {
        return std::clamp<std::int64_t>(given100.value_or(100 * pixels), -kMaxOutputSize * 200,
                                        kMaxOutputSize * 300);
    };
    const PixelRect rect100{inHundredths(r_.number(18), given.left), inHundredths(r_.number(19), given.top),
                            inHundredths(r_.number(20), given.right),
                            inHundredths(r_.number(21), given.bottom)};
    const std::int64_t width =
        within_picture_range(r_.number(22).value_or(100 * within_picture_range(r_.number(16).value_or(0)))) /
        100;
    const std::int64_t height =
        within_picture_range(r_.number(23).value_or(100 * within_picture_range(r_.number(17).value_or(0)))) /
        100;
    // The size in pixels is checked however it was given.
    if (width < 1 || width > kMaxOutputSize)
        return fail(error_code::kArgumentOutOfRange,
                    {r_.commandName, std::string("width"), width, std::int64_t{1}, kMaxOutputSize});
    if (height < 1 || height > kMaxOutputSize)
        return fail(error_code::kArgumentOutOfRange,
                    {r_.commandName, std::string("height"), height, std::int64_t{1}, kMaxOutputSize});
    if (!source) return 0;
    const PixelRect rect{rect100.left / 100, rect100.top / 100, rect100.right / 100, rect100.bottom / 100};
    // A rectangle without extent has nothing to scale.
    if (rect.empty() || rect100.left > rect100.right || rect100.top > rect100.bottom) return 0;
    PixelBuffer buffer;
    if (!layers_.allocator().allocate(buffer, width, height)) return -1;
    const Picture out = picture_of(buffer);
    switch (selector) {
        case kResizeNearest:
            scale_nearest(*source, rect, out);
            break;
        case kResizeBilinear:
            scale_bilinear(*source, rect100, out);
            break;
        case kResizeBicubic:
            scale_bicubic(*source, rect, out);
            break;
        case kResizeSupersampled:
            scale_supersampled(*source, rect100, out, layers_.workers());
            break;
        default:
            scale_lanczos(*source, rect, out);
            break;
    }
    const bool hasAlpha = source_->hasAlpha;
    ObjectNode* destination = destinations_[0];
    if (destination != nullptr) {
        LayerRecord& d = *layer_of(*destination);
        if (width == d.loadedWidth && height == d.loadedHeight && write_in_place(d, buffer)) {
            mark(*destination);
            d.width = static_cast<std::int32_t>(width);
            d.height = static_cast<std::int32_t>(height);
            d.hasAlpha = hasAlpha;
            mark(*destination);
            return 0;
        }
        // A destination with flag 45 that shrinks keeps its loaded size, as it keeps its larger picture.
        if (d.flag45 && width <= d.loadedWidth && height <= d.loadedHeight) {
            const std::int32_t keptWidth = d.loadedWidth, keptHeight = d.loadedHeight;
            place(*destination, std::move(buffer), hasAlpha);
            d.loadedWidth = keptWidth;
            d.loadedHeight = keptHeight;
            return 0;
        }
    }
    place(target(), std::move(buffer), hasAlpha);
    return 0;
}

int ImageOperation::rotate(int selector) {
    const std::int64_t v = value();
    // Selector 29 names nearest-pixel sampling with 1 or 2; other values name no sampling and do nothing.
    if (selector == kRotate && r_.number(kRotate) != 1 && r_.number(kRotate) != 2) return 0;
    const std::optional<ConstPicture> source = sourcePicture();
    if (!source) return 0;
    PixelBuffer buffer;
    if (!layers_.allocator().allocate(buffer, source->width, source->height)) return -1;
    rotate_picture(*source, picture_of(buffer), v, selector == kRotateBilinear);
    const bool hasAlpha = v % 180 == 0 ? source_->hasAlpha : true;
    ObjectNode* destination = destinations_[0];
    if (destination != nullptr && write_in_place(*layer_of(*destination), buffer)) {
        LayerRecord& d = *layer_of(*destination);
        d.hasAlpha = hasAlpha;
        mark(*destination);
        return 0;
    }
    place(target(), std::move(buffer), hasAlpha);
    return 0;
}

}  // namespace qalen::graphics
