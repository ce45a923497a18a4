/*
 * Checks how dirty rectangles are clipped to a layer's canvas, merged into a union, and carried up
 * through enclosing layer sets into the main record. Rectangles are {left, top, right, bottom}
 * with inclusive right and bottom edges. A 10 x 8 canvas therefore clips {8, 6, 20, 20} to {8, 6,
 * 9, 7}. Each merge that lands sets dirtyValid and changed and bumps updateCount, and the scene's
 * frame() clears that state again.
 */
#include "graphics/dirty_regions.hpp"

#include <gtest/gtest.h>

#include "graphics/layer_scene.hpp"

namespace qalen::graphics {
namespace {

TEST(DirtyRegions, MergeClipsToTheCanvas) {
    struct Case {
        PixelRect rect;
        bool merged;
        PixelRect expected;
    };
    // A rectangle is refused when it lies wholly outside 0..9 by 0..7 or when right < left; a
    // refusal leaves all three frame fields untouched.
    const Case cases[] = {
        {{2, 3, 4, 5}, true, {2, 3, 4, 5}},
        {{10, 0, 12, 5}, false, {}},           // entirely to the right
        {{0, 8, 3, 9}, false, {}},             // entirely below
        {{-5, -5, -1, 2}, false, {}},          // entirely to the left
        {{8, 6, 20, 20}, true, {8, 6, 9, 7}},  // straddles the corner
        {{-3, -4, 2, 1}, true, {0, 0, 2, 1}},
        {{5, 5, 4, 6}, false, {}},  // inverted
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so updateCount can only be 0 or 1.
        LayerRecord set;
        set.width = 10;
        set.height = 8;
        merge_dirty(set, c.rect);
        EXPECT_EQ(set.dirtyValid, c.merged);
        EXPECT_EQ(set.changed, c.merged);
        EXPECT_EQ(set.updateCount, c.merged ? 1 : 0);
        if (c.merged) {
            EXPECT_EQ(set.dirty, c.expected);
        }
    }
    LayerRecord set;
    set.width = 10;
    set.height = 8;
    merge_dirty(set, {1, 1, 2, 2});
    merge_dirty(set, {5, 0, 6, 1});
    // The union takes the smallest left and top and the largest right and bottom: min(1,5),
    // min(1,0), max(2,6), max(2,1).
    EXPECT_EQ(set.dirty, (PixelRect{1, 0, 6, 2}));
    EXPECT_EQ(set.updateCount, 2);
    // A zero-width canvas has no pixel to clip to, so even {0,0,1,1} is refused.
    LayerRecord empty;
    empty.width = 0;
    merge_dirty(empty, {0, 0, 1, 1});
    EXPECT_FALSE(empty.dirtyValid);
}

TEST(DirtyRegions, ALayerMarksEveryEnclosingSetAtItsPosition) {
    testing::LayerScene scene(1, 100, 100);
    // The first frame() clears any state left from building the scene before the sets are added.
    scene.frame();
    ObjectNode* outer = scene.layers.create_layer_set("W0/outer", 50, 50, 0);
    layer_of(*outer)->x = 10;
    layer_of(*outer)->y = 20;
    ObjectNode* folder = scene.layers.create_layer_set("W0/outer/folder", 0, 0, 0);  // pass-through
    layer_of(*folder)->x = 5;
    layer_of(*folder)->y = 5;
    scene.frame();
    scene.addSolid("outer/folder/x", 1, 2, 3, 4, 0xFF000000);
    // The solid at (1,2), 3 x 4 in the folder, is moved by the folder's (5,5) into outer: 6..8 by
    // 7..10. The pass-through folder has no canvas of its own, so the rectangle goes on to outer.
    EXPECT_EQ(layer_of(*outer)->dirty, (PixelRect{6, 7, 8, 10}));
    // Outer at (10,20) in W0 moves the same rectangle by 10 and 20.
    EXPECT_EQ(scene.mainRecord().dirty, (PixelRect{16, 27, 18, 30}));
    EXPECT_FALSE(layer_of(*folder)->dirtyValid);
}

TEST(DirtyRegions, MarkingASetReachesLayersInItsChildSets) {
    testing::LayerScene scene(1, 100, 100);
    ObjectNode* outer = scene.layers.create_layer_set("W0/outer", 60, 60, 0);
    layer_of(*outer)->x = 10;
    ObjectNode* inner = scene.layers.create_layer_set("W0/outer/inner", 40, 40, 0);
    layer_of(*inner)->x = 5;
    ObjectNode* folder = scene.layers.create_layer_set("W0/outer/folder", 0, 0, 0);
    layer_of(*folder)->y = 30;
    // The solids sit in two nested sets: a in inner and b in the pass-through folder, both inside
    // outer.
    scene.addSolid("outer/inner/a", 2, 3, 4, 4, 0xFF000000);
    scene.addSolid("outer/folder/b", 0, 0, 2, 2, 0xFF000000);
    // Were the hidden solid counted, inner's rectangle would reach 34; the expected values show
    // that invisible layers are skipped.
    ObjectNode& hidden = scene.addSolid("outer/inner/hidden", 30, 30, 5, 5, 0xFF000000);
    layer_of(hidden)->visible = false;
    scene.frame();

    mark_set_dirty(*outer);
    // a at (2..5, 3..6) in inner, inner at x 5 in outer, outer at x 10 in W0; b at (0..1, 30..31) in outer.
    EXPECT_EQ(layer_of(*inner)->dirty, (PixelRect{2, 3, 5, 6}));
    // The union of a moved into outer ({7,3,10,6}) and b ({0,30,1,31}).
    EXPECT_EQ(layer_of(*outer)->dirty, (PixelRect{0, 3, 10, 31}));
    EXPECT_EQ(scene.mainRecord().dirty, (PixelRect{10, 3, 20, 31}));
    // The end of the frame clears every set's frame state.
    scene.frame();
    EXPECT_FALSE(layer_of(*outer)->dirtyValid);
    EXPECT_FALSE(layer_of(*inner)->changed);
    // The frame's updateCount moves into previousUpdateCount before it is cleared.
    EXPECT_EQ(layer_of(*inner)->previousUpdateCount, 1);
    EXPECT_EQ(scene.mainRecord().frameBounds, kEmptyFrameBounds);
}

}  // namespace
}  // namespace qalen::graphics
