// Dirty rectangles: which part of each set's canvas must be recomposed in this frame.
//
// Whoever changes a layer marks it before the change (its old area) and after it (its new area), so a
// moved, hidden or resized layer leaves no trace. A rectangle merged into a set is clipped to its canvas and
// widens the set's dirty rectangle to the bounding box of both. Marking more than needed never changes a
// picture; marking less leaves stale pixels, so when in doubt the marks err on the larger side.
#pragma once

#include "graphics/layer_record.hpp"
#include "objects/object_tree.hpp"

namespace qalen::graphics {

// Merges `rect` (in the set's own pixels) into the set's dirty rectangle: clipped to the canvas, ignored when
// nothing of it lies on the canvas (or the set has none); sets the changed flag and counts the update.
void merge_dirty(LayerRecord& set, const PixelRect& rect);

// Adds the layer's whole rectangle to the dirty rectangle of every enclosing set up to (not including) the
// tree's root, translated by each set's position on the way up.
void mark_layer_dirty(const ObjectNode& node);

// For a set: merges the rectangle of every drawable image layer inside it (through child sets, each also
// into the child sets between) into the set, then the set's dirty rectangle, translated, into every
// enclosing set up to the root. Layers inside nested child sets reach every enclosing set too, so hiding
// or moving a set repaints where its contents were, even when they sit in child sets or pass-through sets.
void mark_set_dirty(const ObjectNode& node);

// The start of composing a set: merges what will be recomposed into the frame bounds (all of the canvas
// when the whole canvas is to be presented, which also clears that request).
void note_recomposed(LayerRecord& set, const PixelRect& area);

// The end of the frame for every set below `root` (and the root's own record, if any): update counts move
// to the previous ones, the changed and dirty-valid flags clear, the frame bounds empty.
void end_frame_of_sets(const ObjectNode& root);
void end_frame_of_record(LayerRecord& record);

}  // namespace qalen::graphics
