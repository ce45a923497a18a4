/*
 * Runs one image operation command. ImageOperation resolves the source layer, composing a set
 * first, and finds or creates each destination layer. It selects the operation from the arguments
 * that are present, checks the value, rectangle and destinations, and then dispatches to the pixel
 * routines. Most operations read the source's own buffer inside the rectangle of arguments 12 to
 * 15. They put a new buffer on a layer through place(), which marks the node before and after the
 * swap. The threshold, fills and ramp can instead change the source buffer in place. Methods
 * return 0 when done or when nothing applies, and -1 on failure.
 */
#include "graphics/image_operation.hpp"

#include <algorithm>
#include <cstring>

#include "base/error_codes.hpp"
#include "graphics/dirty_regions.hpp"
#include "graphics/image_blur_ops.hpp"
#include "graphics/image_colour_ops.hpp"
#include "graphics/image_distortion_ops.hpp"
#include "graphics/image_fill_ops.hpp"
#include "graphics/image_operation_run.hpp"
#include "objects/object_path.hpp"

namespace qalen::graphics {

using namespace image_selector;

namespace {

// Font slots 0..7.
constexpr std::int64_t kLastFontSlot = 7;

}  // namespace

// Reports with the flag true and returns -1, so callers can write return fail(...).
int ImageOperation::fail(int code, std::initializer_list<ErrorArg> args) {
    c_.errors.report(code, args, true);
    return -1;
}

void ImageOperation::mark(const ObjectNode& node) {
    if (node.isSet())
        mark_set_dirty(node);
    else
        mark_layer_dirty(node);
}

int ImageOperation::run() {
    // With no source, run returns 0 before any destination is created. An error ends it with -1.
    if (const int resolved = resolveSource(); resolved != 1) return resolved;
    for (std::size_t i = 0; i < destinations_.size(); ++i)
        if (resolveDestination(i) != 0) return -1;

    // A given font slot is selected before the operation is chosen, so text drawing uses it.
    if (const auto slot = r_.number(kFontSlot)) {
        if (*slot < 0 || *slot > kLastFontSlot)
            return fail(error_code::kArgumentOutOfRange,
                        {r_.commandName, std::string("font"), *slot, std::int64_t{0}, kLastFontSlot});
        if (c_.text) c_.text->selectFontSlot(*slot);
    }
    const ImageSelection* selection = select_image_operation([this](int id) { return r_.has(id); });
    if (selection == nullptr) {
        // Only when no operation is selected and no slot was given does the font go back to slot
        // 0.
        if (!r_.has(kFontSlot) && c_.text) c_.text->selectFontSlot(0);
        return 0;
    }
    if (const int checked = checkArguments(*selection); checked != 0) return checked;
    return runSelected(*selection);
}

// 1 when the source exists; 0 when it does not (the command then does nothing); -1 after an error.
int ImageOperation::resolveSource() {
    if (!r_.source) return 0;
    std::string path;
    const PathKind kind = parse_layer_path(path, *r_.source, "W0", false, c_.errors);
    if (kind == PathKind::Invalid) return -1;
    sourceNode_ = layers_.tree().find_node(path, kind == PathKind::Set);
    source_ = sourceNode_ ? layer_of(*sourceNode_) : nullptr;
    // A path that names no node, or a node without a layer record, makes the command do nothing.
    if (source_ == nullptr) return 0;
    if (sourceNode_->isSet()) {
        // The operation sees the set's current picture: all of it is composed into its canvas first.
        source_->dirty = source_->ownRect();
        source_->dirtyValid = true;
        source_->presentWhole = true;
        if (!layers_.compose_set(*sourceNode_, c_.frame)) return -1;
    }
    return 1;
}

int ImageOperation::resolveDestination(std::size_t index) {
    const auto& name = r_.destinations[index];
    // An absent name leaves this destination slot as it was, and the run goes on.
    if (!name) return 0;
    std::string path;
    const PathKind kind = parse_layer_path(path, *name, "W0", false, c_.errors);
    if (kind == PathKind::Invalid) return -1;
    if (kind == PathKind::Set) return fail(error_code::kDestinationIsSet, {r_.commandName, *name});
    ObjectNode* node = layers_.tree().find_node(path, false);
    if (node == nullptr) {
        // A missing destination layer is created, so later steps can always write to a node.
        node = layers_.tree().create_node(path, false, 1);
        if (node == nullptr) return -1;
    }
    if (layer_of(*node) == nullptr) attach_new_layer_record(*node);
    mark_layer_dirty(*node);
    destinations_[index] = node;
    return 0;
}

// Runs after selection: the value range, a rectangle given where the operation refuses one, and
// the destinations required.
int ImageOperation::checkArguments(const ImageSelection& s) {
    // Negative values are refused with the same report as values above the maximum: no operation has a
    // meaning for them, and some would wrap bytes.
    if (s.maximum && (value() < 0 || value() > *s.maximum))
        return fail(error_code::kArgumentOutOfRange,
                    {r_.commandName, std::string("value"), value(), std::int64_t{0}, *s.maximum});
    // Arguments 12 to 15 are the rectangle's left, top, right and bottom.
    if (s.rectangleError != 0 && (r_.has(12) || r_.has(13) || r_.has(14) || r_.has(15)))
        return fail(s.rectangleError, {r_.commandName});
    if (s.destinationError != 0) {
        if (destinations_[0] == nullptr) return fail(s.destinationError, {r_.commandName});
        // The cross-fade writes into the second destination, which must be given as well.
        if (s.selector == kCrossFade && destinations_[1] == nullptr)
            return fail(s.destinationError, {r_.commandName});
    }
    return 0;
}

PixelRect ImageOperation::givenRectangle() const {
    // Missing sides default to the whole source: 0, 0, width - 1, height - 1.
    return {within_picture_range(r_.number(12).value_or(0)), within_picture_range(r_.number(13).value_or(0)),
            within_picture_range(r_.number(14).value_or(source_->width - 1)),
            within_picture_range(r_.number(15).value_or(source_->height - 1))};
}

PixelRect ImageOperation::limitedRectangle() const {
    const PixelRect given = givenRectangle();
    const std::int64_t w = source_->width, h = source_->height;
    // Each side is clamped on its own, and left and right are never swapped. Example: width 100
    // with left 50 and right 10 gives an empty rectangle, which callers treat as nothing to do.
    return {std::clamp<std::int64_t>(given.left, 0, w - 1), std::clamp<std::int64_t>(given.top, 0, h - 1),
            std::clamp<std::int64_t>(given.right, 0, w - 1),
            std::clamp<std::int64_t>(given.bottom, 0, h - 1)};
}

std::optional<ConstPicture> ImageOperation::sourcePicture() const {
    const PixelBuffer& b = source_->ownBuffer;
    // A buffer whose size differs from the record's size counts as no picture, so the operation
    // does nothing.
    if (b.empty() || b.width() != source_->width || b.height() != source_->height) return std::nullopt;
    return picture_of(b);
}

// The node is marked with its old picture before the swap and with the new one after it. Both
// sizes and the loaded sizes follow the buffer.
void ImageOperation::place(ObjectNode& node, PixelBuffer buffer, bool hasAlpha) {
    LayerRecord& record = *layer_of(node);
    mark(node);
    record.width = record.loadedWidth = buffer.width();
    record.height = record.loadedHeight = buffer.height();
    record.replacePixels(std::move(buffer));
    record.hasAlpha = hasAlpha;
    mark(node);
}

int ImageOperation::runSelected(const ImageSelection& s) {
    switch (s.selector) {
        case kResizeNearest:
        case kResizeBilinear:
        case kResizeBicubic:
        case kResizeSupersampled:
        case kResizeLanczos:
            return resize(s.selector);
        case kRotate:
        case kRotateBilinear:
            return rotate(s.selector);
        case kCompose:
        case kComposeBoth:
        case kCrossFade:
        case kKeepDifferent:
        case kKeepEqual:
            return combine(s.selector);
        case kNothing:
            // The selected no-op succeeds without touching anything.
            return 0;
        case kTrim:
            return trim();
        case kMargins:
            return margins();
        case kCopyWithProperties:
        case kCopy:
            return copy(s.selector == kCopyWithProperties);
        case kExchange:
        case kExchangeWithProperties:
            return exchange(s.selector == kExchangeWithProperties);
        case kDrawText:
            return text();
        case kGpuUpload:
        case kGpuRender:
            // GPU drawing is off: there are no textures to fill and no scene to read back.
            return 0;
        case kThreshold:
        case kFillOpaque:
        case kFillAlpha:
        case kFillPixel:
        case kRamp:
            // These operations keep the whole picture's size and change only the rectangle.
            return changeWholeCopy(s.selector);
        default:
            return filter(s.selector);
    }
}

// The operations whose result is a new picture of the rectangle's size.
int ImageOperation::filter(int selector) {
    const std::optional<ConstPicture> source = sourcePicture();
    const PixelRect area = limitedRectangle();
    // A rectangle whose sides crossed while being limited leaves nothing to work on.
    if (!source || area.empty()) return 0;
    PixelBuffer buffer;
    // A failed allocation ends the command with -1 before any layer is touched.
    if (!layers_.allocator().allocate(buffer, area.width(), area.height())) return -1;
    const Picture out = picture_of(buffer);
    const std::int64_t v = value();
    // Without alpha, the blurs only touch the colour channels.
    const unsigned allOrColours = source_->hasAlpha ? kBlurAll : kBlurColours;
    bool hasAlpha = source_->hasAlpha;
    switch (selector) {
        case kSaturation:
            saturate(*source, area, out, v);
            break;
        case kBalance:
            balance_colours(*source, area, out, v);
            break;
        case kSepia:
            sepia(*source, area, out);
            break;
        case kBrightness:
            brighten(*source, area, out, v);
            break;
        case kNegative:
            negate(*source, area, out);
            break;
        case kFlip:
            flip(*source, area, out);
            break;
        case kMirror:
            mirror(*source, area, out);
            break;
        case kMosaic:
            mosaic(*source, area, out, v);
            break;
        case kRowBlur:
            box_blur(*source, area, out, v, BlurDirection::Rows, allOrColours);
            break;
        case kColumnBlur:
            box_blur(*source, area, out, v, BlurDirection::Columns, allOrColours);
            break;
        case kBoxBlur:
            box_blur(*source, area, out, v, BlurDirection::Both, allOrColours);
            break;
        case kAlphaBlur:
            box_blur(*source, area, out, v, BlurDirection::Both,
                     source_->hasAlpha ? kBlurAlpha : kBlurColours);
            break;
        case kWeightedBlur:
            // Without alpha, the weighted blur falls back to a plain box blur of the colours.
            if (source_->hasAlpha)
                weighted_blur(*source, area, out, v, kBlurAll);
            else
                box_blur(*source, area, out, v, BlurDirection::Both, kBlurColours);
            break;
        case kShadow:
            shadow(*source, area, out, v);
            break;
        case kShuffle:
            // The shuffle works in place, so the rectangle is copied into the output first.
            copy_area(*source, area, out);
            shuffle_pixels(out, v, c_.random);
            break;
        case kRowWave:
            wave(*source, area, out, v, secondValue(), WaveAxes::Horizontal);
            break;
        case kColumnWave:
            wave(*source, area, out, v, secondValue(), WaveAxes::Vertical);
            break;
        case kWave:
            wave(*source, area, out, v, secondValue(), WaveAxes::Both);
            break;
        case kSwirl:
            swirl(*source, area, out, v);
            break;
        default:
            return 0;
    }
    // The result has the rectangle's size and keeps the source's has-alpha flag unchanged.
    place(target(), std::move(buffer), hasAlpha);
    return 0;
}

// The threshold, the fills and the ramp change only the rectangle: into a copy of the whole source that goes
// to the destination, or in place on the source.
int ImageOperation::changeWholeCopy(int selector) {
    const std::optional<ConstPicture> source = sourcePicture();
    const PixelRect area = limitedRectangle();
    if (!source || area.empty()) return 0;
    ObjectNode* destination = destinations_[0];
    PixelBuffer copy;
    Picture picture;
    if (destination != nullptr) {
        // The copy has the full source size, so pixels outside the rectangle keep their values.
        if (!layers_.allocator().allocate(copy, source->width, source->height)) return -1;
        picture = picture_of(copy);
        std::memcpy(picture.pixels, source->pixels,
                    static_cast<std::size_t>(source->width * source->height) * 4);
    } else {
        // For an in-place change the source is marked before its pixels change, and again at the
        // end.
        mark(*sourceNode_);
        picture = picture_of(source_->ownBuffer);
    }
    const std::int64_t v = value();
    bool hasAlpha = source_->hasAlpha;
    switch (selector) {
        case kThreshold:
            threshold(picture, area, v);
            break;
        case kFillOpaque:
            fill(picture, area, FillKind::OpaqueColour, v);
            break;
        case kFillAlpha:
        case kFillPixel: {
            fill(picture, area, selector == kFillAlpha ? FillKind::Alpha : FillKind::Pixel, v);
            // The alpha written is v's low byte for the alpha fill, and v's top byte for the pixel
            // fill. Example: v = 0x80FF0000 writes alpha 128, so the picture has alpha. A
            // rectangle smaller than the picture also counts, whatever alpha is written.
            const std::int64_t written = selector == kFillAlpha ? (v & 0xFF) : (v >> 24) & 0xFF;
            hasAlpha = written < 255 || area.width() < source->width || area.height() < source->height;
            break;
        }
        case kRamp:
            transparency_ramp(picture, area, v, secondValue());
            // The ramp can lower alpha, so the picture is always treated as having alpha.
            hasAlpha = true;
            break;
        default:
            break;
    }
    // A fill into a destination named with a number above 1 (argument 5) gives that destination alpha.
    const bool isFill = selector == kFillOpaque || selector == kFillAlpha || selector == kFillPixel;
    if (destination != nullptr && isFill && r_.number(5).value_or(0) > 1) hasAlpha = true;
    if (destination != nullptr) {
        place(*destination, std::move(copy), hasAlpha);
    } else {
        // Changing the buffer in place invalidates the adjusted copy, and the source is marked
        // again.
        source_->hasAlpha = hasAlpha;
        source_->invalidateAdjustedCopy();
        mark(*sourceNode_);
    }
    return 0;
}

int ImageOperation::text() {
    // Without a text service the command does nothing. A missing text string returns -1 with no
    // report.
    if (c_.text == nullptr) return 0;
    if (!r_.text) return -1;
    const std::int64_t x =
        std::clamp<std::int64_t>(r_.number(12).value_or(0), 0, std::max(source_->width - 1, 0));
    const std::int64_t y =
        std::clamp<std::int64_t>(r_.number(13).value_or(0), 0, std::max(source_->height - 1, 0));
    mark(*sourceNode_);
    // The text is drawn straight into the source layer, and its result becomes the command's
    // result.
    const int result = c_.text->drawText(*source_, *r_.text, x, y, value());
    source_->invalidateAdjustedCopy();
    mark(*sourceNode_);
    return result;
}

int run_image_operation(LayerService& layers, ImageOperationContext& context,
                        const ImageOperationRequest& request) {
    return ImageOperation(layers, context, request).run();
}

}  // namespace qalen::graphics
