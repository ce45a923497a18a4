/*
 * Renders a layer tree again from nothing, using only the scalar kernels, into a canvas the size
 * of the main set. `draw` walks the children of each set in sibling order and recurses into sets
 * with their offset and clip. For each image layer it copies the pixels, applies colour balance
 * and saturation, and chooses a kernel from alpha, mask and blend mode. It then blends the layer
 * one pixel at a time onto the canvas.
 */
#include "graphics/layer_scene.hpp"

#include "graphics/colour_adjustment.hpp"
#include "graphics/kernel_dispatch.hpp"
#include "graphics/mask_curve.hpp"
#include "objects/object_path.hpp"

namespace qalen::graphics::testing {

namespace {

struct Renderer {
    LayerService& layers;
    KernelSet scalar{SimdForm::Scalar};
    std::vector<std::uint32_t>& canvas;
    std::int64_t canvasWidth;

    // The mask name is resolved as a leaf under W0. Parse errors go to a local reporter and are
    // dropped, and a set path or a missing node gives null.
    const LayerRecord* mask_of(const LayerRecord& layer) {
        if (layer.maskName.empty()) return nullptr;
        std::string path;
        qalen::testing::RecordingErrorReporter ignored;
        if (parse_layer_path(path, layer.maskName, "W0", false, ignored) != PathKind::Leaf) return nullptr;
        const ObjectNode* node = layers.tree().find_node(path, false);
        return node ? layer_of(*node) : nullptr;
    }

    void draw(const ObjectNode& set, std::int64_t originX, std::int64_t originY, const PixelRect& clip) {
        for (const ObjectNode* child = set.firstChild(); child; child = child->nextSibling()) {
            const LayerRecord& layer = *layer_of(*child);
            const std::int64_t x = originX + layer.x;
            const std::int64_t y = originY + layer.y;
            if (child->isSet()) {
                // An invisible or fully transparent set is skipped together with everything inside
                // it.
                if (!layer.visible || layer.opacity == 0) continue;
                // A set of zero or negative size adds no clip of its own: its children are clipped
                // only by the enclosing area. For example, a 0 x 0 set at (4, 4) lets a child at
                // (6, 6) draw wherever the outer clip allows.
                const bool passThrough = layer.width <= 0 || layer.height <= 0;
                draw(*child, x, y,
                     passThrough ? clip : intersect(clip, rect_at(x, y, layer.width, layer.height)));
                continue;
            }
            if (!layer.drawable() || layer.ownBuffer.empty()) continue;
            // The copy takes the adjustments, so the layer's own buffer is never changed.
            std::vector<std::uint32_t> pixels(layer.ownBuffer.data(),
                                              layer.ownBuffer.data() + layer.ownBuffer.pixelCount());
            if (layer.colourBalance != kNeutralColourBalance)
                apply_colour_balance(pixels.data(), pixels.size(), layer.colourBalance);
            if (layer.saturation != kNeutralSaturation)
                apply_saturation(pixels.data(), pixels.size(), layer.saturation);
            const LayerRecord* mask = mask_of(layer);
            // At the default mask level of 256 the mask is not used even when one is named.
            const bool masked = mask != nullptr && layer.maskLevel < 256;
            const KernelVariant variant =
                layer.hasAlpha ? (masked ? KernelVariant::MaskedAlpha : KernelVariant::Alpha)
                               : (masked ? KernelVariant::MaskedOpaque : KernelVariant::Opaque);
            const MaskCurve curve = build_mask_curve(layer.opacity, layer.maskLevel, layer.maskSoftness);
            BlendParams params;
            params.opacity = layer.opacity;
            params.curve = &curve;
            const RowKernel kernel = scalar.select_kernel(variant, layer.blendMode, layer.opacity);
            for (std::int64_t py = 0; py < layer.height; ++py)
                for (std::int64_t px = 0; px < layer.width; ++px) {
                    const std::int64_t tx = x + px;
                    const std::int64_t ty = y + py;
                    // The clip is inclusive on all four sides, like `PixelRect`. Points outside it
                    // are skipped one by one, and each kernel call covers a single pixel.
                    if (tx < clip.left || tx > clip.right || ty < clip.top || ty > clip.bottom) continue;
                    const std::size_t source = static_cast<std::size_t>(py * layer.width + px);
                    const std::uint32_t* maskPixel = masked ? mask->ownBuffer.data() + source : nullptr;
                    kernel(&canvas[static_cast<std::size_t>(ty * canvasWidth + tx)], &pixels[source],
                           maskPixel, 1, params);
                }
        }
    }
};

}  // namespace

// The canvas starts all zero at the main set's size. Drawing starts at (0, 0) with the main set's
// own rectangle as the clip, so the main set's x and y are not applied.
std::vector<std::uint32_t> render_from_scratch(LayerService& layers, const ObjectNode& main) {
    const LayerRecord& record = *layer_of(main);
    std::vector<std::uint32_t> canvas(
        static_cast<std::size_t>(record.width) * static_cast<std::size_t>(record.height), 0);
    Renderer renderer{layers, KernelSet(SimdForm::Scalar), canvas, record.width};
    renderer.draw(main, 0, 0, record.ownRect());
    return canvas;
}

}  // namespace qalen::graphics::testing
