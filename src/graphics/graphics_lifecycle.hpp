// Start-up, per-frame and shutdown steps of the layer subsystem and its worker pool, as the engine's start-up
// order and frame cycle call them.
//
// Composition and the worker pool are not built yet: these do nothing.
#pragma once

namespace qalen {
class Engine;
}

namespace qalen::graphics {

// Chooses the pixel-primitive set for the processor and the user's settings.
void selectPixelPrimitives(Engine& engine);
// Builds the blend lookup tables.
void buildBlendTables(Engine& engine);
// Starts the worker threads.
void startWorkers(Engine& engine);
// Stops and joins the worker threads.
void stopWorkers(Engine& engine);
// Updates the layer tree of the main layer set after the thread passes.
void updateLayerTree(Engine& engine);
// Composes window `index`'s displayed layer set. Non-zero when the window asks to close.
int composeWindow(Engine& engine, int index);
// The layer tree's end-of-frame step (frees unlinked layers, clears presented marks).
void endOfFrame(Engine& engine);

}  // namespace qalen::graphics
