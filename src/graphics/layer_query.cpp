/*
 * Answers layerinfo queries and carries out layer deletion. Query resolves the path to a node and
 * its record. select then returns the first requested selector in a fixed priority order, as an
 * integer or text. A missing layer yields Empty, while a path error or a colour query without both
 * coordinates yields Failed. Every pixel read goes through pixelAt, which bounds-checks against
 * the layer's own buffer.
 */
#include "graphics/layer_query.hpp"

#include <algorithm>

#include "base/error_codes.hpp"
#include "graphics/dirty_regions.hpp"
#include "objects/object_path.hpp"

namespace qalen::graphics {

namespace {

using Answer = LayerQueryAnswer;

Answer integer(std::int64_t value) {
    return {Answer::Kind::Integer, value, {}};
}
Answer text(std::string value) {
    return {Answer::Kind::Text, 0, std::move(value)};
}

std::int64_t colour_of(std::uint32_t pixel) {
    // Drops the top byte, which edge treats as alpha, and keeps the low 24 bits.
    return pixel & 0xFFFFFF;
}

// The child at position n counted from the top of the drawing order (1 = drawn in front).
const ObjectNode* child_from_top(const ObjectNode& set, std::int64_t n) {
    // The last child is drawn in front, so n = 1 returns it and n = 3 steps back twice. If n is 0
    // or less, the front child is returned; if n exceeds the children, the result is null.
    const ObjectNode* child = set.lastChild();
    for (std::int64_t i = 1; child != nullptr && i < n; ++i) child = child->previousSibling();
    return child;
}

class Query {
  public:
    Query(LayerService& layers, ErrorReporter& errors, const LayerQueryRequest& request)
        : layers_(layers), errors_(errors), r_(request) {}

    Answer run() {
        std::string path;
        // On an invalid path the error has already been reported.
        const PathKind kind = parse_layer_path(path, r_.path, "W0", false, errors_);
        if (kind == PathKind::Invalid) return {Answer::Kind::Failed, 0, {}};
        node_ = layers_.tree().find_node(path, kind == PathKind::Set);
        layer_ = node_ ? layer_of(*node_) : nullptr;
        // A missing node, or a node without a record, gives the default Empty answer.
        if (layer_ == nullptr) return {};
        return select();
    }

  private:
    bool has(std::size_t id) const { return r_.number(id).has_value(); }
    std::int64_t value(std::size_t id) const { return r_.number(id).value_or(0); }

    Answer select() {
        const LayerRecord& l = *layer_;
        const bool set = node_->isSet();
        // Only the first selector present is answered: with both 3 and 5 given, only visibility is
        // returned. Selector 2 is an existence test that returns 1.
        if (has(2)) return integer(1);
        if (has(3)) return integer(l.visible ? 1 : 0);
        if (has(4)) return integer(l.opacity);
        if (has(9)) return integer(l.maskLevel);
        // An empty mask name is reported as 0, not as empty text.
        if (has(10)) return l.maskName.empty() ? integer(0) : text(l.maskName);
        if (has(11)) return integer(l.maskSoftness);
        if (has(5)) return integer(l.x);
        if (has(6)) return integer(l.y);
        if (has(7)) return integer(node_->order());
        if (has(12)) return integer(l.blendMode);
        if (has(13)) return integer(l.width);
        if (has(14)) return integer(l.height);
        if (has(15)) return integer(l.zoomX);
        if (has(16)) return integer(l.zoomY);
        if (has(17)) return integer(l.pluginOffsetX);
        if (has(18)) return integer(l.pluginOffsetY);
        if (has(19)) return integer(l.value39);
        if (has(20)) return integer(static_cast<std::int64_t>(l.gpuMode));
        // Selectors 28 to 31 apply only to sets. For a plain layer they fall through to later
        // selectors and finally to 0.
        if (has(28) && set) return integer(findChild());
        if (has(26)) return integer(l.userValue1);
        if (has(27)) return integer(l.userValue2);
        const std::int64_t children = static_cast<std::int64_t>(node_->listedChildren());
        if (has(29) && set) return integer(children);
        const std::int64_t n = value(32);
        // Argument 32 gives the child position for selectors 30 and 31. A position out of range
        // falls through.
        const bool childThere = n >= 1 && n <= children;
        if (has(30) && set && childThere) return text(child_from_top(*node_, n)->name());
        if (has(31) && set && childThere) return integer(child_from_top(*node_, n)->isSet() ? 1 : 0);
        for (std::size_t selector : {std::size_t{21}, std::size_t{22}, std::size_t{23}})
            if (has(selector)) return integer(windowPoint(selector));
        if (has(24)) {
            // A colour query needs both coordinates, 34 and 35; otherwise it reports an error and
            // the answer is Failed.
            if (!has(34) || !has(35)) {
                errors_.report(error_code::kNeedsBothCoordinates, {r_.commandName, std::string("color")},
                               true);
                return {Answer::Kind::Failed, 0, {}};
            }
            const std::optional<std::uint32_t> pixel = pixelAt(value(34), value(35));
            return integer(pixel ? colour_of(*pixel) : -1);
        }
        // Argument 34 is the side and 35 is the threshold. If the side is absent it reads as 0, so
        // the result is 0.
        if (has(25)) return integer(edge(value(34), value(35)));
        return integer(0);
    }

    // The first position from the start whose child has the user values asked for; -1 when none has.
    std::int64_t findChild() const {
        // When no user value is asked for, the result is 0.
        if (!has(26) && !has(27)) return 0;
        // Positions are counted from the front, as in child_from_top. A start of 2 skips the front
        // child. Children without a record are skipped but still counted.
        const std::int64_t start = std::max<std::int64_t>(value(32), 1);
        std::int64_t position = 1;
        for (const ObjectNode* child = node_->lastChild(); child != nullptr;
             child = child->previousSibling(), ++position) {
            if (position < start) continue;
            const LayerRecord* c = layer_of(*child);
            if (c == nullptr) continue;
            if ((!has(26) || c->userValue1 == value(26)) && (!has(27) || c->userValue2 == value(27)))
                return position;
        }
        return -1;
    }

    std::optional<std::uint32_t> pixelAt(std::int64_t x, std::int64_t y) const {
        const LayerRecord& l = *layer_;
        // The own buffer must exist and match width and height exactly; otherwise there is no
        // pixel.
        if (x < 0 || y < 0 || x >= l.width || y >= l.height || l.ownBuffer.empty() ||
            l.ownBuffer.width() != l.width || l.ownBuffer.height() != l.height)
            return std::nullopt;
        return l.ownBuffer.row(y)[x];
    }

    // The pixel under a point of window n - 1 (n limited to 0..3), in the window's logical coordinates.
    std::int64_t windowPoint(std::size_t selector) const {
        // A selector value of 1 picks window 0, and 0 gives -1.
        const std::int64_t window = std::clamp<std::int64_t>(value(selector), 0, 3) - 1;
        const ObjectNode* shown = layers_.displayedSet(static_cast<int>(window));
        const LayerRecord* canvas = shown ? layer_of(*shown) : nullptr;
        if (canvas == nullptr) return -1;
        std::optional<std::int64_t> x = r_.number(34), y = r_.number(35);
        // A missing coordinate is filled from the cursor only for window 0.
        if ((!x || !y) && window == 0 && r_.cursor) {
            if (!x) x = r_.cursor->first;
            if (!y) y = r_.cursor->second;
        }
        if (!x || !y || *x < 0 || *y < 0 || *x >= canvas->width || *y >= canvas->height) return -1;
        std::int64_t left = 0, top = 0;
        // The loop adds up the offsets of the node and each ancestor with a record, stopping
        // before the root. For a layer at (10,5) inside a set at (100,50), point (130,70) reads
        // layer pixel (20,15).
        for (const ObjectNode* n = node_; n != nullptr && n->parent() != nullptr; n = n->parent())
            if (const LayerRecord* r = layer_of(*n)) {
                left += r->x;
                top += r->y;
            }
        const std::optional<std::uint32_t> pixel = pixelAt(*x - left, *y - top);
        if (!pixel) return -1;
        if (selector == 21) return colour_of(*pixel);
        if (selector == 22) return *pixel >> 24;
        // Selector 21 gives the colour and 22 the top byte. Selector 23 gives the whole pixel as a
        // signed 32-bit value, so a top byte of 128 or more makes it negative.
        return static_cast<std::int32_t>(*pixel);
    }

    // The first or last row (side 1, 2) or column (3, 4) holding a pixel whose alpha is above `threshold`.
    std::int64_t edge(std::int64_t side, std::int64_t threshold) const {
        // Outside sides 1 to 4 the result is 0. When no pixel passes the threshold it is -1.
        if (side < 1 || side > 4) return 0;
        const LayerRecord& l = *layer_;
        std::int64_t best = -1;
        for (std::int64_t y = 0; y < l.height; ++y)
            for (std::int64_t x = 0; x < l.width; ++x) {
                const std::optional<std::uint32_t> pixel = pixelAt(x, y);
                if (!pixel || static_cast<std::int64_t>(*pixel >> 24) <= threshold) continue;
                const std::int64_t at = side <= 2 ? y : x;
                // Odd sides keep the smallest row or column and even sides the largest. The
                // comparison is strict, so with a threshold of 0, pixels with alpha 0 never count.
                if (best < 0 || (side % 2 == 1 ? at < best : at > best)) best = at;
            }
        return best;
    }

    LayerService& layers_;
    ErrorReporter& errors_;
    const LayerQueryRequest& r_;
    const ObjectNode* node_ = nullptr;
    const LayerRecord* layer_ = nullptr;
};

}  // namespace

LayerQueryAnswer query_layer(LayerService& layers, ErrorReporter& errors, const LayerQueryRequest& request) {
    // Query holds the request by reference, so it must not outlive this call.
    return Query(layers, errors, request).run();
}

int delete_layer(LayerService& layers, ErrorReporter& errors, const std::string& name) {
    std::string path;
    const PathKind kind = parse_layer_path(path, name, "W0", false, errors);
    if (kind == PathKind::Invalid) return -1;
    ObjectNode* node = layers.tree().find_node(path, kind == PathKind::Set);
    // A missing layer is passed over without an error.
    if (node == nullptr || layer_of(*node) == nullptr) return 0;
    // A set's own rectangle misses what lies outside it or in it when it has no size: its contents are
    // marked too.
    if (node->isSet())
        mark_set_dirty(*node);
    else
        mark_layer_dirty(*node);
    // The area is marked while the node is still in the tree.
    layers.remove_layer(*node);
    return 0;
}

}  // namespace qalen::graphics
