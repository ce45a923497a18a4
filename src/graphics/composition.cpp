/*
 * Recomposes a layer set's canvas by walking its children bottom to top and handing each drawable
 * layer's rows to a row kernel, either inline or through the worker pool. compose_window and
 * compose_set each start a Pass that carries the mode, the frame and the target. compose recurses
 * into nested sets with their accumulated offset and with the region moved into their coordinates,
 * and it calls draw_layer for each layer that reaches the area. draw_layer resolves the mask,
 * refreshes the colour-adjusted copy at most once per frame, picks a kernel and builds a DrawJob.
 * The draw job kinds must be registered, as the constructor does, before any draw reaches the
 * pool.
 */
#include "graphics/composition.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/error_codes.hpp"
#include "graphics/colour_adjustment.hpp"
#include "graphics/dirty_regions.hpp"
#include "graphics/mask_curve.hpp"
#include "objects/object_path.hpp"

namespace qalen::graphics {

namespace {

// One layer's draw: each row is one kernel call.
struct DrawJob {
    RowKernel kernel = nullptr;
    std::uint32_t* destination = nullptr;  // first pixel of the first row
    std::int64_t destinationStride = 0;    // in pixels
    const std::uint32_t* source = nullptr;
    std::int64_t sourceStride = 0;
    // Null when the layer is drawn unmasked; draw_rows then passes null to the kernel.
    const std::uint32_t* mask = nullptr;
    std::int64_t maskStride = 0;
    std::size_t width = 0;
    // Opacity and, when masked, a pointer to a curve that lives in draw_layer's stack frame.
    BlendParams params;
};

// Draws rows band.first up to but not including band.end. Each row's pointers are the first-row
// pointers plus r strides, so any split of the rows among workers draws the same pixels.
void draw_rows(const DrawJob& job, const RowBand& band) {
    for (std::int64_t r = band.first; r < band.end; ++r) {
        const std::uint32_t* mask = job.mask ? job.mask + r * job.maskStride : nullptr;
        job.kernel(job.destination + r * job.destinationStride, job.source + r * job.sourceStride, mask,
                   job.width, job.params);
    }
}

// The final return only catches a value outside the enum.
int job_kind(KernelVariant variant) {
    switch (variant) {
        case KernelVariant::Opaque:
            return kJobDrawOpaque;
        case KernelVariant::MaskedOpaque:
            return kJobDrawMaskedOpaque;
        case KernelVariant::Alpha:
            return kJobDrawAlpha;
        case KernelVariant::MaskedAlpha:
            return kJobDrawMaskedAlpha;
    }
    return kJobDrawOpaque;
}

// Whether the record's buffer really is as large as the record says (a draw never reads past it).
bool holds_its_size(const LayerRecord& layer) {
    return layer.ownBuffer.width() == layer.width && layer.ownBuffer.height() == layer.height;
}

// Zeroes the part of area that lies inside the set's own rectangle. bottom is inclusive, so every
// row from top to bottom is cleared, width() pixels of four bytes each.
void clear_area(LayerRecord& set, const PixelRect& area) {
    const PixelRect clipped = intersect(area, set.ownRect());
    if (clipped.empty() || set.ownBuffer.empty()) return;
    for (std::int64_t y = clipped.top; y <= clipped.bottom; ++y)
        std::memset(set.ownBuffer.row(y) + clipped.left, 0, static_cast<std::size_t>(clipped.width()) * 4);
}

}  // namespace

Compositor::Compositor(ObjectTree& tree, const KernelSet& kernels, WorkerPool& pool,
                       PixelAllocator& allocator, ErrorReporter& errors)
    : tree_(tree), kernels_(kernels), pool_(pool), allocator_(allocator), errors_(errors) {
    // All four kinds run draw_rows; they differ only in the kernel that the job carries.
    for (int kind : {kJobDrawOpaque, kJobDrawMaskedOpaque, kJobDrawAlpha, kJobDrawMaskedAlpha})
        pool_.register_kind<DrawJob>(kind, draw_rows);
}

bool Compositor::compose_window(ObjectNode& node, std::int64_t frame) {
    LayerRecord* set = layer_of(node);
    // Having nothing to do counts as success.
    if (set == nullptr || !set->visible || !set->changed) return true;
    Pass pass{Mode::Flattened, frame, set, {}};
    return compose(node, *set, pass, 0, 0, set->ownRect(), true);
}

bool Compositor::compose_set(ObjectNode& node, std::int64_t frame) {
    LayerRecord* set = layer_of(node);
    if (set == nullptr) return true;
    // There is no visibility or change check: a canvas asked for on demand is composed every time.
    Pass pass{Mode::OwnCanvas, frame, set, {}};
    return compose(node, *set, pass, 0, 0, set->ownRect(), true);
}

bool Compositor::compose(const ObjectNode& node, LayerRecord& set, Pass& pass, std::int64_t offsetX,
                         std::int64_t offsetY, const PixelRect& region, bool top) {
    const bool flattened = pass.mode == Mode::Flattened;
    // A set without a size has no canvas: in flattened mode its children are drawn straight into the target.
    const bool passThrough = set.width <= 0 || set.height <= 0;
    // In own-canvas mode a sizeless set has nowhere to draw, so it and everything in it is
    // skipped.
    if (passThrough && !flattened) return true;
    // A canvas that does not hold its size is never written.
    if (!passThrough && (!flattened || top) && !holds_its_size(set)) return true;
    // A flattened pass marks every set it passes through as having alpha. A nested set composed
    // into its own canvas is marked opaque, because it is drawn into its parent like an opaque
    // picture.
    if (flattened)
        set.hasAlpha = true;
    else if (!top)
        set.hasAlpha = false;

    // What is recomposed here, in the set's own pixels. The displayed set works on its dirty rectangle;
    // every other set on the whole part its parent needs, since its own dirty rectangle may be older than
    // this frame (and a canvas composed on demand must be whole).
    PixelRect area;
    if (passThrough) {
        area = region;
    } else if (flattened && top) {
        // Without a valid dirty rectangle the displayed set has nothing to redo.
        if (!set.dirtyValid) return true;
        area = intersect(set.dirty, region);
    } else {
        area = intersect(region, set.ownRect());
    }
    // Recorded even when area is empty.
    if (!passThrough) note_recomposed(set, area);
    if (area.empty()) return true;
    // targetArea is in the target's coordinates, which for the top set are its own, at offset 0.
    if (top) pass.targetArea = area;

    const ObjectNode* start = node.firstChild();
    if (!passThrough) {
        // Starting at the topmost opaque layer that covers all of area skips every layer below it.
        // Without such a layer, the canvas being written is cleared first. A flattened nested set
        // writes no canvas of its own, so its buffer is left alone.
        if (const ObjectNode* cover = cover_of(node, area, pass.mode))
            start = cover;
        else if (!(flattened && !top))
            clear_area(set, area);
    }

    std::uint32_t* canvas = flattened ? pass.target->ownBuffer.data() : set.ownBuffer.data();
    const std::int64_t canvasWidth = flattened ? pass.target->width : set.width;
    for (const ObjectNode* child = start; child != nullptr; child = child->nextSibling()) {
        LayerRecord* layer = layer_of(*child);
        if (layer == nullptr) continue;
        if (child->isSet()) {
            // A hidden set hides what is in it.
            if (flattened && (!layer->visible || layer->opacity == 0)) continue;
            const bool childPassThrough = layer->width <= 0 || layer->height <= 0;
            // needed is the part of area that the child's rectangle overlaps, moved into the
            // child's coordinates for the recursive call; a sizeless child takes the whole area.
            // Example: a child at x = 10 that needs parent columns 10..49 gets region 0..39 and
            // offset offsetX + 10.
            const PixelRect needed = childPassThrough ? area : intersect(layer->rectInParent(), area);
            if (!needed.empty() && !compose(*child, *layer, pass, offsetX + layer->x, offsetY + layer->y,
                                            needed.translated(-layer->x, -layer->y), false))
                return false;
            // In flattened mode the set's children have already been drawn into the target. In
            // own-canvas mode the set's finished canvas is drawn below like any other layer.
            if (flattened) continue;
        }
        if (!layer->drawable()) continue;
        const PixelRect rect = layer->rectInParent();
        // A pass-through set gives no clip here; in flattened mode the target area clips just
        // below.
        PixelRect drawn = passThrough ? rect : intersect(rect, area);
        if (drawn.empty()) continue;
        std::int64_t layerX = layer->x;
        std::int64_t layerY = layer->y;
        // Moves the rectangle and the position into target coordinates: a layer at x = 5 inside a
        // set at offset 10 lands at 15.
        if (flattened) {
            drawn = intersect(drawn.translated(offsetX, offsetY), pass.targetArea);
            layerX += offsetX;
            layerY += offsetY;
        }
        if (drawn.empty()) continue;
        // A failed draw ends the whole walk with false.
        if (!draw_layer(*child, *layer, pass, canvas, canvasWidth, drawn, layerX, layerY)) return false;
    }
    return true;
}

const ObjectNode* Compositor::cover_of(const ObjectNode& node, const PixelRect& area, Mode mode) const {
    // Scans from the topmost child down, so the highest covering layer is chosen, and everything
    // above it is still drawn.
    for (const ObjectNode* child = node.lastChild(); child != nullptr; child = child->previousSibling()) {
        const LayerRecord* layer = layer_of(*child);
        if (layer == nullptr) continue;
        // Only a picture that surely paints every pixel may stand in for what lies below it: in flattened
        // mode a set paints only where its children are.
        if (child->isSet() && mode == Mode::Flattened) continue;
        const bool noMask = layer->maskName.empty() || layer->maskLevel == 256;
        // Together these mean the layer writes every pixel of area with its own opaque value:
        // normal blend, full opacity 256, no alpha, no active mask (level 256 counts as none,
        // matching draw_layer), drawn on the CPU, with a buffer of its full size.
        if (layer->visible && layer->blendMode == 0 && layer->opacity == 256 && !layer->hasAlpha && noMask &&
            layer->gpuMode == GpuMode::Cpu && layer->hasPixels() && holds_its_size(*layer) &&
            layer->rectInParent().contains(area))
            return child;
    }
    return nullptr;
}

bool Compositor::resolve_mask(const LayerRecord& layer, const LayerRecord*& mask) {
    mask = nullptr;
    if (layer.maskName.empty()) return true;
    std::string path;
    // Only an invalid path fails here, and the parser is given the error reporter. Any other
    // non-leaf kind simply means no mask.
    const PathKind kind = parse_layer_path(path, layer.maskName, kMaskBase, false, errors_);
    if (kind == PathKind::Invalid) return false;
    if (kind != PathKind::Leaf) return true;
    const ObjectNode* node = tree_.find_node(path, false);
    const LayerRecord* found = node ? layer_of(*node) : nullptr;
    // A missing node, a record without pixels, or one whose buffer does not match its size leaves
    // the layer unmasked, with no error.
    if (found != nullptr && found->hasPixels() && holds_its_size(*found)) mask = found;
    return true;
}

bool Compositor::prepare_pixels(LayerRecord& layer, std::int64_t frame) {
    // Neutral balance and saturation need no copy.
    if (layer.colourBalance == kNeutralColourBalance && layer.saturation == kNeutralSaturation) {
        layer.drawsAdjustedCopy = false;
        return true;
    }
    // The copy is made at most once per frame, so a layer drawn again in the same frame reuses it.
    if (layer.drawsAdjustedCopy && layer.adjustmentStamp == frame) return true;
    // The buffer is replaced only when the size has changed; a failed allocation ends the
    // composition.
    if (layer.adjustedCopy.width() != layer.width || layer.adjustedCopy.height() != layer.height) {
        PixelBuffer copy;
        if (!allocator_.allocate(copy, layer.width, layer.height)) return false;
        layer.adjustedCopy = std::move(copy);
    }
    const std::size_t count = layer.adjustedCopy.pixelCount();
    // The copy starts from the layer's own pixels every time; balance is then applied before
    // saturation.
    std::memcpy(layer.adjustedCopy.data(), layer.ownBuffer.data(), count * 4);
    if (layer.colourBalance != kNeutralColourBalance)
        apply_colour_balance(layer.adjustedCopy.data(), count, layer.colourBalance);
    if (layer.saturation != kNeutralSaturation)
        apply_saturation(layer.adjustedCopy.data(), count, layer.saturation);
    layer.drawsAdjustedCopy = true;
    layer.adjustmentStamp = frame;
    return true;
}

bool Compositor::draw_layer(const ObjectNode& node, LayerRecord& layer, Pass& pass, std::uint32_t* canvas,
                            std::int64_t canvasWidth, const PixelRect& area, std::int64_t layerX,
                            std::int64_t layerY) {
    const LayerRecord* mask = nullptr;
    // The mask is resolved first, so an invalid mask path fails the draw even when the layer
    // itself has nothing to draw.
    if (!resolve_mask(layer, mask)) return false;
    if (!layer.hasPixels() || canvas == nullptr || !holds_its_size(layer)) return true;
    if (!prepare_pixels(layer, pass.frame)) return false;

    // A mask at level 256 is resolved but not used.
    const bool masked = mask != nullptr && layer.maskLevel < 256;
    // The mask rows are read at the layer's source offsets, so the mask must match the layer's
    // size exactly.
    if (masked && (mask->width != layer.width || mask->height != layer.height)) {
        errors_.report(error_code::kMaskSize,
                       {node.name(), std::int64_t{layer.width}, std::int64_t{layer.height}, layer.maskName,
                        std::int64_t{mask->width}, std::int64_t{mask->height}},
                       true);
        return false;
    }
    const KernelVariant variant = layer.hasAlpha
                                      ? (masked ? KernelVariant::MaskedAlpha : KernelVariant::Alpha)
                                      : (masked ? KernelVariant::MaskedOpaque : KernelVariant::Opaque);
    // curve and job are read by every row call, so they must stay alive until all rows are drawn.
    MaskCurve curve;
    DrawJob job;
    if (masked) {
        curve = build_mask_curve(layer.opacity, layer.maskLevel, layer.maskSoftness);
        job.params.curve = &curve;
    }
    job.params.opacity = layer.opacity;
    job.kernel = kernels_.select_kernel(variant, layer.blendMode, layer.opacity);
    // area is in canvas coordinates, and layerX, layerY is the layer's corner there. Example:
    // area.left = 20 and layerX = 15 start reading at layer column 5; the mask is read at the same
    // offsets.
    const std::int64_t sourceX = area.left - layerX;
    const std::int64_t sourceY = area.top - layerY;
    job.destination = canvas + area.top * canvasWidth + area.left;
    job.destinationStride = canvasWidth;
    job.source = layer.pixels() + sourceY * layer.width + sourceX;
    job.sourceStride = layer.width;
    if (masked) {
        job.mask = mask->pixels() + sourceY * mask->width + sourceX;
        job.maskStride = mask->width;
    }
    job.width = static_cast<std::size_t>(area.width());
    const std::int64_t rows = area.height();
    // Example: 100 x 100 = 10000 pixels is below the default 16384 and is drawn here, while 128 x
    // 128 = 16384 goes to the pool. The inline call is a single band that covers every row.
    if (area.width() * rows < inlineDrawPixels_)
        draw_rows(job, RowBand{0, rows, 0, 1});
    else
        pool_.run_job(job_kind(variant), job, rows);
    return true;
}

}  // namespace qalen::graphics
