/*
 * Every lifecycle step returns at once without work; composeWindow always returns 0, so no window
 * asks to close.
 */
#include "graphics/graphics_lifecycle.hpp"

namespace qalen::graphics {

void selectPixelPrimitives(Engine&) {}
void buildBlendTables(Engine&) {}
void startWorkers(Engine&) {}
void stopWorkers(Engine&) {}
void updateLayerTree(Engine&) {}
int composeWindow(Engine&, int) {
    return 0;
}
void endOfFrame(Engine&) {}

}  // namespace qalen::graphics
