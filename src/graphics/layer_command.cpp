/*
 * Runs one layer command against the layer tree. The path gets argument 1 appended as a number,
 * and the node is found, or created when a picture, share source or set size allows it. Numbered
 * arguments are then applied to its LayerRecord in a fixed sequence. apply() combines each
 * argument with the current value through its operator and sets changed_ only on a real change.
 * mark() repaints the node's current area: before changes that move or alter what is drawn, and
 * once more at the end when anything changed. Errors are reported through the context and give -1.
 */
#include "graphics/layer_command.hpp"

#include <algorithm>
#include <cstring>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"
#include "base/show_message.hpp"
#include "graphics/dirty_regions.hpp"
#include "objects/object_path.hpp"
#include "script/operator_apply.hpp"

namespace qalen::graphics {

namespace {

// Mask and second layer names are cut to this many bytes in CP932.
constexpr std::size_t kMaxLayerNameBytes = 260;
constexpr std::int64_t kMaxColourBalance = 0x1000000;
constexpr std::int64_t kBlendModes = 19;

// For example, numbered("bg", 3) gives "bg.3".
std::string numbered(std::string text, std::int64_t number) {
    text += '.';
    text += std::to_string(number);
    return text;
}

class LayerCommand {
  public:
    LayerCommand(LayerService& layers, LayerCommandContext& context, const LayerRequest& request)
        : layers_(layers), c_(context), r_(request) {}

    int run() {
        std::string name = r_.path;
        if (const auto& n = r_.number(1)) name = numbered(name, n->value);
        std::string path;
        const PathKind kind = parse_layer_path(path, name, "W0", false, c_.errors);
        // An invalid path returns before anything is looked up or changed.
        if (kind == PathKind::Invalid) return -1;
        const bool wantSet = kind == PathKind::Set;
        node_ = layers_.tree().find_node(path, wantSet);

        // Computed before creation: with no node yet, the operator works on a current order of 1.
        const std::optional<std::int64_t> order = newOrder();
        if (order && node_ != nullptr && *order != node_->order()) {
            // A new place among the siblings changes what is drawn over what: the old area is repainted.
            mark();
            layers_.tree().set_order(*node_, *order);
            changed_ = true;
        }
        if (node_ == nullptr) {
            // A new node takes the order from argument 6, or else argument 1's value.
            const std::optional<std::int64_t> creationOrder = order ? order : numberValue(1);
            const int created =
                wantSet ? createSet(path, creationOrder) : createImageLayer(path, creationOrder);
            // 0 means nothing was made and no error; -1 means a reported failure.
            if (created != 1) return created;
        }
        record_ = layer_of(*node_);
        // A node with no layer record ends the command with -1.
        if (record_ == nullptr) return -1;
        return applyChanges();
    }

  private:
    std::optional<std::int64_t> numberValue(std::size_t id) const {
        const auto& n = r_.number(id);
        return n ? std::optional<std::int64_t>(n->value) : std::nullopt;
    }

    // The order given with argument 6: set takes the value; the other operators combine it with the current
    // order (1 for a layer still to be made), subtract, multiply and divide never going below 1.
    std::optional<std::int64_t> newOrder() const {
        const auto& o = r_.number(6);
        if (!o) return std::nullopt;
        const std::int64_t current = node_ ? node_->order() : 1;
        if (o->op == 0) return o->value;
        const std::int64_t result = applyArgumentOperator(o->op, current, o->value);
        return o->op == 1 ? result : std::max<std::int64_t>(result, 1);
    }

    // Reports with the final flag true and gives the -1 the callers return.
    int fail(int code, std::initializer_list<ErrorArg> args) {
        c_.errors.report(code, args, true);
        return -1;
    }

    // 1 when the node exists afterwards, else the command's result.
    int createImageLayer(const std::string& path, std::optional<std::int64_t> order) {
        // Without a picture or share source no layer is made. It is an error when
        // missingLayerWarning is set, else the command quietly returns 0.
        if (!r_.file && !r_.share) {
            if (c_.missingLayerWarning) return fail(error_code::kLayerMissingNoImage, {r_.commandName, path});
            return 0;
        }
        if (!order) return fail(error_code::kItemNeedsOrder, {r_.commandName});
        // The share source is looked up first, so a failed lookup leaves no layer without a record behind.
        const ObjectNode* source = nullptr;
        if (r_.share) {
            source = findImageLayer(*r_.share);
            if (source == nullptr || layer_of(*source) == nullptr)
                return fail(error_code::kNotFound, {r_.commandName, *r_.share});
        }
        // false asks for a leaf node.
        node_ = layers_.tree().create_node(path, false, *order);
        if (node_ == nullptr) return -1;
        if (source != nullptr)
            share_layer_record(*node_, *source);
        else
            attach_new_layer_record(*node_);
        return 1;
    }

    int createSet(const std::string& path, std::optional<std::int64_t> order) {
        // A set can take neither a picture nor a share source.
        if (r_.file || r_.share) return fail(error_code::kLayerSetImage, {r_.commandName});
        const auto width = numberValue(9);
        const auto height = numberValue(10);
        // Without width, height and order nothing is made and the command returns 0.
        if (!width || !height || !order) return 0;
        node_ = layers_.create_layer_set(path, *width, *height, *order);
        return node_ != nullptr ? 1 : -1;
    }

    const ObjectNode* findImageLayer(const std::string& name) {
        std::string path;
        // Only a leaf path is looked up; a set path gives nullptr.
        if (parse_layer_path(path, name, "W0", false, c_.errors) != PathKind::Leaf) return nullptr;
        return layers_.tree().find_node(path, false);
    }

    void mark() const {
        if (node_->isSet())
            mark_set_dirty(*node_);
        else
            mark_layer_dirty(*node_);
    }

    // Applies a numeric argument to `field` (within lo..hi when given); true when the value changed.
    template <class Field>
    bool apply(std::size_t id, Field& field, std::optional<std::pair<std::int64_t, std::int64_t>> range = {},
               bool markFirst = false) {
        const auto& n = r_.number(id);
        if (!n) return false;
        // The field is widened to 64 bits, so the operator and the range work on integers.
        const std::int64_t current = static_cast<std::int64_t>(field);
        const std::int64_t next =
            range ? applyArgumentWithin(n->op, current, n->value, range->first, range->second)
                  : applyArgumentOperator(n->op, current, n->value);
        // An unchanged value neither marks nor sets changed_.
        if (next == current) return false;
        // markFirst repaints the old area before a move or an opacity change, so the area the
        // layer leaves is redrawn too.
        if (markFirst) mark();
        field = static_cast<Field>(next);
        changed_ = true;
        return true;
    }

    int applyChanges() {
        LayerRecord& r = *record_;
        const bool isSet = node_->isSet();
        // a. The picture.
        if (r_.file) {
            if (isSet) return fail(error_code::kLayerSetImage, {r_.commandName});
            // Marked before loading, so the old picture's area is repainted whatever the new size.
            mark();
            if (!layers_.load_image(r, *r_.file, r_.commandName)) {
                // A failed load also asks the program to quit when a quit callback is set.
                if (c_.requestQuit) c_.requestQuit();
                return -1;
            }
            changed_ = true;
        }
        // b. The alpha channel from another layer's blue channel.
        if (r_.alphaSource && applyAlphaSource(r) != 0) return -1;
        // c. The mask.
        if (r_.maskPath) {
            std::string mask = *r_.maskPath;
            // Argument 52 numbers the mask name like argument 1 numbers the path.
            if (const auto n = numberValue(52)) mask = numbered(mask, *n);
            mask = std::string(cp932::cutToFit(mask, kMaxLayerNameBytes));
            if (mask != r.maskName) {
                mark();
                r.maskName = mask;
                changed_ = true;
            }
        }
        // d, e, f. Visibility, opacity, position.
        if (const auto v = numberValue(2); v && (*v != 0) != r.visible) {
            mark();
            r.visible = *v != 0;
            changed_ = true;
        }
        apply(3, r.opacity, std::pair<std::int64_t, std::int64_t>{0, 256}, true);
        // Whole-pixel and 1/100-pixel positions are kept in step. Argument 4 = 3 sets x100 = 300;
        // argument 28 = -150 sets x = -1 by truncating division. When both are given, 28 is
        // applied last and wins.
        if (apply(4, r.x, {}, true)) r.x100 = r.x * 100;
        if (apply(28, r.x100, {}, true)) r.x = r.x100 / 100;
        if (apply(5, r.y, {}, true)) r.y100 = r.y * 100;
        if (apply(29, r.y100, {}, true)) r.y = r.y100 / 100;
        // g. The colour adjustments.
        if (apply(8, r.colourBalance, std::pair<std::int64_t, std::int64_t>{0, kMaxColourBalance}))
            r.invalidateAdjustedCopy();
        if (apply(7, r.saturation, std::pair<std::int64_t, std::int64_t>{0, 256})) r.invalidateAdjustedCopy();
        // h, i. The size.
        if (isSet) {
            // A set is resized width first, then height, each through resizeSet, which reallocates
            // and recomposes the set.
            for (std::size_t id : {std::size_t{9}, std::size_t{10}})
                if (const auto v = numberValue(id); v && resizeSet(r, id == 9, *v) != 0) return -1;
        } else if (r_.number(9) || r_.number(10)) {
            // Only a newly loaded picture is fitted, and it needs both sizes. Without a picture
            // the size arguments only count as a change.
            if (r_.file) {
                if (!r_.number(9) || !r_.number(10))
                    return fail(error_code::kSizeNeedsBoth, {r_.commandName});
                if (fitImage(r, *numberValue(9), *numberValue(10)) != 0) return -1;
            }
            changed_ = true;
        }
        // j. Mask level and softness, blend mode.
        apply(50, r.maskLevel, std::pair<std::int64_t, std::int64_t>{0, 256});
        // Softness is compared after narrowing to 16 bits, the width it is stored in.
        if (const auto v = numberValue(53); v && static_cast<std::int16_t>(*v) != r.maskSoftness) {
            r.maskSoftness = static_cast<std::int16_t>(*v);
            changed_ = true;
        }
        if (const auto v = numberValue(54)) {
            // The kernels know 19 modes: anything else is refused before it is stored.
            if (*v < 0 || *v >= kBlendModes)
                return fail(error_code::kArgumentOutOfRange,
                            {r_.commandName, std::string("blend"), *v, std::int64_t{0}, kBlendModes - 1});
            if (*v != r.blendMode) {
                r.blendMode = static_cast<std::uint8_t>(*v);
                changed_ = true;
            }
        }
        // k, l, o. The GPU arguments: GPU drawing is off, so textures are not made and the scene is not
        // drawn.
        if (const auto v = numberValue(26)) layers_.setRenderTarget(*v == 1 ? node_ : nullptr);
        // m, n. What the GPU renderer and the plug-ins read.
        apply(30, r.zoomX);
        apply(31, r.zoomY);
        applyRotation(32, r.rotation1);
        applyRotation(33, r.rotation2);
        applyRotation(34, r.rotation3);
        apply(35, r.centreX);
        apply(36, r.centreY);
        apply(37, r.pluginOffsetX);
        apply(38, r.pluginOffsetY);
        apply(39, r.value39);
        apply(40, r.secondSaturation, std::pair<std::int64_t, std::int64_t>{0, 256});
        apply(41, r.secondColourBalance, std::pair<std::int64_t, std::int64_t>{0, kMaxColourBalance});
        // Only the low byte of the argument is read; a nonzero byte sets the flag.
        if (const auto v = numberValue(42); v && (*v & 0xFF) != static_cast<std::int64_t>(r.flag42 ? 1 : 0)) {
            r.flag42 = (*v & 0xFF) != 0;
            changed_ = true;
        }
        // A second name always counts as a change, even when it is the same.
        if (r_.secondName) {
            r.secondLayerName = std::string(cp932::cutToFit(*r_.secondName, kMaxLayerNameBytes));
            changed_ = true;
        }
        apply(44, r.level44, std::pair<std::int64_t, std::int64_t>{0, 256});
        apply(45, r.flag45, std::pair<std::int64_t, std::int64_t>{0, 1});
        // p. The user values change nothing on the screen.
        const bool before = changed_;
        apply(56, r.userValue1);
        apply(57, r.userValue2);
        // Restoring changed_ drops only what arguments 56 and 57 set.
        changed_ = before;

        // This final mark covers the layer's new area after all changes.
        if (changed_) mark();
        return 0;
    }

    void applyRotation(std::size_t id, float& rotation) {
        const auto& n = r_.number(id);
        if (!n) return;
        // The current rotation is truncated to an integer before the operator, so any fraction is
        // lost on every update.
        const auto current = static_cast<std::int64_t>(rotation);
        const float next = static_cast<float>(applyArgumentOperator(n->op, current, n->value));
        if (next == rotation) return;
        rotation = next;
        changed_ = true;
    }

    int applyAlphaSource(LayerRecord& r) {
        const ObjectNode* sourceNode = findImageLayer(*r_.alphaSource);
        const LayerRecord* source = sourceNode ? layer_of(*sourceNode) : nullptr;
        // A missing source, or one without pixels, is skipped without error.
        if (source == nullptr || !source->hasPixels()) return 0;
        // Sizes and buffers must match pixel for pixel; otherwise a message is shown, a quit is
        // requested and the command fails.
        if (source->width != r.width || source->height != r.height || r.ownBuffer.empty() ||
            source->ownBuffer.pixelCount() != r.ownBuffer.pixelCount()) {
            showMessage(c_.messages, "", builtInText(kAlphaSourceSizeText));
            if (c_.requestQuit) c_.requestQuit();
            return -1;
        }
        const std::uint32_t* from = source->ownBuffer.data();
        std::uint32_t* to = r.ownBuffer.data();
        for (std::size_t i = 0, n = r.ownBuffer.pixelCount(); i < n; ++i)
            to[i] = (to[i] & 0x00FFFFFFu) | (from[i] & 0xFFu) << 24;
        r.hasAlpha = true;
        r.invalidateAdjustedCopy();
        // New alpha changes the picture: it is repainted like any other change.
        changed_ = true;
        return 0;
    }

    int resizeSet(LayerRecord& r, bool width, std::int64_t value) {
        // Marked before the size changes, so the old area is repainted.
        mark();
        if (width)
            r.width = r.loadedWidth = static_cast<std::int32_t>(value);
        else
            r.height = r.loadedHeight = static_cast<std::int32_t>(value);
        changed_ = true;
        // A size of 0 or less frees the pixels and returns 0. This also happens when width is set
        // first while the height is still 0.
        if (r.width <= 0 || r.height <= 0) {
            r.ownBuffer.release();
            return 0;
        }
        // The whole new rectangle becomes dirty, so the recomposition redraws all of it.
        r.dirty = r.ownRect();
        r.dirtyValid = true;
        r.presentWhole = true;
        PixelBuffer canvas;
        if (!layers_.allocator().allocate(canvas, r.width, r.height)) return -1;
        canvas.clear();
        r.replacePixels(std::move(canvas));
        // Marked again for the new size before the set is recomposed for this frame.
        mark();
        return layers_.compose_set(*node_, c_.frame) ? 0 : -1;
    }

    // The loaded picture placed in the top-left corner of a width x height picture of opaque black.
    int fitImage(LayerRecord& r, std::int64_t width, std::int64_t height) {
        mark();
        PixelBuffer picture;
        if (!layers_.allocator().allocate(picture, width, height)) return -1;
        picture.clear(0xFF000000u);
        if (!r.ownBuffer.empty()) {
            // The copy is clipped to both sizes: a 100 x 50 picture into 80 x 80 copies 80 columns
            // of 50 rows, and the rest stays opaque black.
            const std::int64_t w = std::min<std::int64_t>(width, r.ownBuffer.width());
            const std::int64_t h = std::min<std::int64_t>(height, r.ownBuffer.height());
            for (std::int64_t y = 0; y < h; ++y)
                std::memcpy(picture.row(y), r.ownBuffer.row(y), static_cast<std::size_t>(w) * 4);
        }
        r.replacePixels(std::move(picture));
        r.width = static_cast<std::int32_t>(width);
        r.height = static_cast<std::int32_t>(height);
        changed_ = true;
        return 0;
    }

    LayerService& layers_;
    LayerCommandContext& c_;
    const LayerRequest& r_;
    // Set by run, or by createImageLayer or createSet when the node is new.
    ObjectNode* node_ = nullptr;
    LayerRecord* record_ = nullptr;
    // Drives the final mark in applyChanges.
    bool changed_ = false;
};

}  // namespace

int run_layer_command(LayerService& layers, LayerCommandContext& context, const LayerRequest& request) {
    // A fresh LayerCommand per request, so node_, record_ and changed_ start empty each time.
    return LayerCommand(layers, context, request).run();
}

}  // namespace qalen::graphics
