// The image operations between layers: placed combinations, trim, canvas margins, copies and exchange.
#include <algorithm>
#include <cstring>
#include <utility>

#include "base/show_message.hpp"
#include "graphics/image_colour_ops.hpp"
#include "graphics/image_layer_ops.hpp"
#include "graphics/image_operation_run.hpp"

namespace qalen::graphics {

using namespace image_selector;

namespace {

// A writable view of the layer's own buffer, given only when that buffer is non-empty and has
// exactly the layer's recorded width and height; otherwise nullopt, and combine then leaves the
// layer as it is.
std::optional<Picture> own_picture(LayerRecord& record) {
    PixelBuffer& b = record.ownBuffer;
    if (b.empty() || b.width() != record.width || b.height() != record.height) return std::nullopt;
    return picture_of(b);
}

// What a layer is drawn with, apart from its pixels, its place and its user values.
void copy_display_properties(const LayerRecord& from, LayerRecord& to) {
    to.visible = from.visible;
    to.opacity = from.opacity;
    to.blendMode = from.blendMode;
    to.maskName = from.maskName;
    to.maskLevel = from.maskLevel;
    to.maskSoftness = from.maskSoftness;
    to.saturation = from.saturation;
    to.colourBalance = from.colourBalance;
    to.secondSaturation = from.secondSaturation;
    to.secondColourBalance = from.secondColourBalance;
    to.zoomX = from.zoomX;
    to.zoomY = from.zoomY;
    to.rotation1 = from.rotation1;
    to.rotation2 = from.rotation2;
    to.rotation3 = from.rotation3;
    to.centreX = from.centreX;
    to.centreY = from.centreY;
    to.pluginOffsetX = from.pluginOffsetX;
    to.pluginOffsetY = from.pluginOffsetY;
    to.value39 = from.value39;
    to.flag42 = from.flag42;
    to.secondLayerName = from.secondLayerName;
    to.level44 = from.level44;
    to.flag45 = from.flag45;
    to.invalidateAdjustedCopy();
}

}  // namespace

// Draws the source into the first destination's own pixels at the offset of arguments 12 and 13,
// marking that layer before and after the drawing. Cross fade instead starts from a copy of the
// first destination, fades the source into the copy and places the copy in the second destination,
// so the first is left untouched.
int ImageOperation::combine(int selector) {
    const std::optional<ConstPicture> source = sourcePicture();
    LayerRecord& first = *layer_of(*destinations_[0]);
    const std::optional<Picture> destination = own_picture(first);
    // A destination without a picture has nothing to place the source on.
    if (!source || !destination) return 0;
    // Offsets default to 0 and are held within ±2^31 like the other script coordinates.
    const std::int64_t x = within_picture_range(r_.number(12).value_or(0));
    const std::int64_t y = within_picture_range(r_.number(13).value_or(0));
    if (selector == kCrossFade) {
        PixelBuffer buffer;
        if (!layers_.allocator().allocate(buffer, destination->width, destination->height)) return -1;
        std::memcpy(buffer.data(), destination->pixels, buffer.pixelCount() * 4);
        // The fade level is value() + 1 capped at 256: a value of 0 gives 1, and 255 or more gives
        // 256.
        cross_fade(*source, picture_of(buffer), x, y, std::min<std::int64_t>(value() + 1, 256));
        place(*destinations_[1], std::move(buffer), true);
        return 0;
    }
    mark(*destinations_[0]);
    switch (selector) {
        case kCompose:
            // Plain compose weighs the source by its own opacity against a full 256 for the
            // destination; kComposeBoth passes the destination layer's opacity as well.
            compose_onto(*source, *destination, x, y, source_->opacity, 256);
            break;
        case kComposeBoth:
            compose_onto(*source, *destination, x, y, source_->opacity, first.opacity);
            break;
        case kKeepDifferent:
            keep_by_comparison(*source, *destination, x, y, false);
            break;
        default:
            keep_by_comparison(*source, *destination, x, y, true);
            break;
    }
    first.hasAlpha = true;
    first.invalidateAdjustedCopy();
    mark(*destinations_[0]);
    return 0;
}

// Crops the source to the box trim_box finds from value() and secondValue() and sends it to the
// target. A target other than the source whose own buffer already has the box's size gets the
// pixels copied into that buffer, with its size and alpha flag updated; any other target, the
// source included, gets the new buffer through place.
int ImageOperation::trim() {
    const std::optional<ConstPicture> source = sourcePicture();
    if (!source) return 0;
    const PixelRect box = trim_box(*source, value(), secondValue());
    // No pixel passes the threshold: there is no box, and the layer stays as it is.
    if (box.empty()) return 0;
    PixelBuffer buffer;
    if (!layers_.allocator().allocate(buffer, box.width(), box.height())) return -1;
    copy_area(*source, box, picture_of(buffer));
    ObjectNode& to = target();
    LayerRecord& record = *layer_of(to);
    if (&to != sourceNode_ && record.ownBuffer.width() == box.width() &&
        record.ownBuffer.height() == box.height()) {
        mark(to);
        std::memcpy(record.ownBuffer.data(), buffer.data(), buffer.pixelCount() * 4);
        record.width = static_cast<std::int32_t>(box.width());
        record.height = static_cast<std::int32_t>(box.height());
        record.hasAlpha = source_->hasAlpha;
        record.invalidateAdjustedCopy();
        mark(to);
        return 0;
    }
    place(to, std::move(buffer), source_->hasAlpha);
    return 0;
}

// Adds the margins of arguments 12..15 read through givenRectangle, where negative values cut
// instead: a 100x50 source with left 10, top -5, right 10 and bottom 0 becomes 120x45, drawn at
// offset (10, -5). An unset right or bottom takes givenRectangle's default of width - 1 or height
// - 1.
int ImageOperation::margins() {
    const std::optional<ConstPicture> source = sourcePicture();
    if (!source) return 0;
    const PixelRect m = givenRectangle();
    const std::int64_t width = source->width + m.left + m.right;
    const std::int64_t height = source->height + m.top + m.bottom;
    // A size of zero or less shows the built-in message, with no error report, and ends the
    // command with -1.
    if (width <= 0 || height <= 0) {
        showMessage(c_.messages, "", builtInText(kInvalidResizedSizeText));
        return -1;
    }
    PixelBuffer buffer;
    if (!layers_.allocator().allocate(buffer, width, height)) return -1;
    add_margins(*source, picture_of(buffer), m.left, m.top);
    // Any positive margin makes the result count as having alpha; with none, the source's flag
    // carries over.
    const bool anyPositive = m.left > 0 || m.top > 0 || m.right > 0 || m.bottom > 0;
    place(target(), std::move(buffer), anyPositive || source_->hasAlpha);
    return 0;
}

// Copies the part of the source within limitedRectangle into the first destination as a new
// buffer; without a source picture, or with nothing of the rectangle left, nothing changes. With
// properties, the destination is marked before the display properties are copied, so its area
// under the old properties is repainted too.
int ImageOperation::copy(bool withProperties) {
    const std::optional<ConstPicture> source = sourcePicture();
    const PixelRect area = limitedRectangle();
    if (!source || area.empty()) return 0;
    PixelBuffer buffer;
    if (!layers_.allocator().allocate(buffer, area.width(), area.height())) return -1;
    copy_area(*source, area, picture_of(buffer));
    ObjectNode& destination = *destinations_[0];
    // No animation player exists here, so none is handed over.
    if (withProperties) {
        mark(destination);
        copy_display_properties(*source_, *layer_of(destination));
    }
    place(destination, std::move(buffer), source_->hasAlpha);
    return 0;
}

// Swaps the two layers' drawing order, names and positions (whole pixels and hundredths). With
// properties it also swaps visibility, opacity, mask level, mask softness and blend mode; the
// pixels and the other properties stay where they were. A layer exchanged with itself is left
// alone.
int ImageOperation::exchange(bool withProperties) {
    ObjectNode& a = *sourceNode_;
    ObjectNode& b = *destinations_[0];
    if (&a == &b) return 0;
    LayerRecord& ra = *source_;
    LayerRecord& rb = *layer_of(b);
    mark(a);
    mark(b);
    // Both orders are read before either is set, so the second set_order does not pick up the
    // order the first has just written.
    const std::int64_t orderA = a.order(), orderB = b.order();
    layers_.tree().set_order(a, orderB);
    layers_.tree().set_order(b, orderA);
    layers_.tree().exchange_names(a, b);
    std::swap(ra.x, rb.x);
    std::swap(ra.y, rb.y);
    std::swap(ra.x100, rb.x100);
    std::swap(ra.y100, rb.y100);
    if (withProperties) {
        std::swap(ra.visible, rb.visible);
        std::swap(ra.opacity, rb.opacity);
        std::swap(ra.maskLevel, rb.maskLevel);
        std::swap(ra.maskSoftness, rb.maskSoftness);
        std::swap(ra.blendMode, rb.blendMode);
    }
    // Layers of different sizes leave areas the other did not cover: both are repainted where they are now.
    mark(a);
    mark(b);
    return 0;
}

}  // namespace qalen::graphics
