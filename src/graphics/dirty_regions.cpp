/*
 * Tracks, per set, the part of its canvas to recompose this frame, plus the frame bounds that
 * composing grows. Both marking functions feed merge_dirty, and merge_upward carries each
 * rectangle from parent to parent, shifted by each set's position, stopping below the root. The
 * calls run in order: marks during the frame, note_recomposed while composing, then
 * end_frame_of_sets, which clears the marks so the next frame starts empty.
 */
#include "graphics/dirty_regions.hpp"

namespace qalen::graphics {

void merge_dirty(LayerRecord& set, const PixelRect& rect) {
    // A set without a canvas, or an empty rectangle, is dropped without setting the changed flag
    // or counting an update.
    if (set.width <= 0 || set.height <= 0 || rect.empty()) return;
    // A rectangle wholly off the canvas is dropped too; on a 100-wide set, a rectangle with left
    // 100 does nothing.
    if (rect.left >= set.width || rect.top >= set.height || rect.right < 0 || rect.bottom < 0) return;
    const PixelRect clipped = intersect(rect, set.ownRect());
    set.changed = true;
    // While dirtyValid is false, any old dirty value is stale, so the clipped rectangle replaces
    // it instead of widening it.
    set.dirty = set.dirtyValid ? bounding_box(set.dirty, clipped) : clipped;
    set.dirtyValid = true;
    set.updateCount += 1;
}

namespace {

// Merges `rect`, given in `from`'s parent's coordinates, into that parent and every set above it.
void merge_upward(const ObjectNode& from, PixelRect rect) {
    const ObjectNode* node = &from;
    // The walk stops once the parent is the root, which has no parent, so the root's record is
    // never marked.
    while (node->parent() != nullptr && node->parent()->parent() != nullptr) {
        const ObjectNode& parent = *node->parent();
        LayerRecord* record = layer_of(parent);
        // A parent without a record ends the walk, and nothing above it is marked.
        if (record == nullptr) return;
        merge_dirty(*record, rect);
        // Moves the rectangle into the next parent's coordinates: (5,5) in a set placed at
        // (100,40) becomes (105,45).
        rect = rect.translated(record->x, record->y);
        node = &parent;
    }
}

// Merges the rectangle of every drawable image layer below `set` into the sets that hold it, up to `set`,
// and returns their bounding box in `set`'s coordinates.
PixelRect merge_contents(const ObjectNode& set) {
    LayerRecord* setRecord = layer_of(set);
    PixelRect contents;
    for (const ObjectNode* child = set.firstChild(); child != nullptr; child = child->nextSibling()) {
        const LayerRecord* record = layer_of(*child);
        if (record == nullptr) continue;
        PixelRect rect;
        if (child->isSet()) {
            // Recursion first merges the child set's contents into that child, then shifts them
            // into this set's coordinates.
            rect = merge_contents(*child);
            if (rect.empty()) continue;
            rect = rect.translated(record->x, record->y);
        } else {
            if (!record->drawable()) continue;
            rect = record->rectInParent();
        }
        // Even without a record for this set, the bounding box is still built and returned to the
        // caller.
        if (setRecord != nullptr) merge_dirty(*setRecord, rect);
        contents = bounding_box(contents, rect);
    }
    return contents;
}

}  // namespace

void mark_layer_dirty(const ObjectNode& node) {
    const LayerRecord* record = layer_of(node);
    if (record == nullptr) return;
    merge_upward(node, record->rectInParent());
}

void mark_set_dirty(const ObjectNode& node) {
    LayerRecord* record = layer_of(node);
    if (record == nullptr) return;
    PixelRect area = merge_contents(node);
    // Folds in the set's own earlier marks so they also reach the enclosing sets.
    if (record->dirtyValid) area = bounding_box(area, record->dirty);
    if (area.empty()) return;
    merge_dirty(*record, area);
    // merge_upward expects the parent's coordinates, so the area is shifted by the set's position
    // first.
    merge_upward(node, area.translated(record->x, record->y));
}

void note_recomposed(LayerRecord& set, const PixelRect& area) {
    // A whole-canvas request ignores `area` and is used up by the first call of the frame.
    if (set.presentWhole) {
        set.presentWhole = false;
        set.frameBounds = set.ownRect();
        return;
    }
    if (!area.empty()) set.frameBounds = bounding_box(set.frameBounds, area);
}

void end_frame_of_record(LayerRecord& record) {
    record.previousUpdateCount = record.updateCount;
    record.updateCount = 0;
    record.changed = false;
    record.dirtyValid = false;
    record.frameBounds = kEmptyFrameBounds;
}

void end_frame_of_sets(const ObjectNode& root) {
    if (LayerRecord* record = layer_of(root)) end_frame_of_record(*record);
    // Only set children are visited, so the records of plain layers keep their counts and flags.
    for (const ObjectNode* child = root.firstChild(); child != nullptr; child = child->nextSibling())
        if (child->isSet()) end_frame_of_sets(*child);
}

}  // namespace qalen::graphics
