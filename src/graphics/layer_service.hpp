// The layer subsystem: the layer tree (root set "W0"), the pixel primitives, composition and the worker pool.
//
// Built from the error reporter the tree reports through; the engine owns it and calls its start-up,
// per-frame and shutdown steps in the engine's order. Composition and the worker pool are not built yet:
// those steps do nothing.
#pragma once

#include "base/error_report.hpp"
#include "objects/object_tree.hpp"

namespace qalen::graphics {

enum class [[nodiscard]] ComposeOutcome{Continue, CloseRequested};

class LayerService {
  public:
    explicit LayerService(ErrorReporter& errors) : tree_(errors) {}
    LayerService(const LayerService&) = delete;
    LayerService& operator=(const LayerService&) = delete;

    // The layer tree; its root set "W0" is made at start-up.
    ObjectTree& tree() { return tree_; }

    // --- start-up ---
    // Chooses the pixel-primitive set for the processor and the user's settings.
    void selectPixelPrimitives() {}
    // Builds the blend lookup tables.
    void buildBlendTables() {}
    // Starts the worker threads.
    void startWorkers() {}

    // --- every frame ---
    // Updates the layer tree of the main layer set after the thread passes.
    void updateLayerTree() {}
    // Composes window `index`'s displayed layer set.
    ComposeOutcome composeWindow(int index) {
        (void)index;
        return ComposeOutcome::Continue;
    }
    // The layer tree's end-of-frame step (frees unlinked layers, clears presented marks).
    void endOfFrame() {}

    // --- shutdown ---
    // Stops and joins the worker threads.
    void stopWorkers() {}

  private:
    ObjectTree tree_;
};

}  // namespace qalen::graphics
