// Layer snapshots on the engine's layer tree ("W0"): a layer's record size and pixels for a save, and a fresh
// layer made from a loaded picture.
#pragma once

#include "base/error_report.hpp"
#include "graphics/layer_service.hpp"
#include "save/layer_access.hpp"

namespace qalen::save {

class LayerTreeAccess final : public LayerAccess {
  public:
    LayerTreeAccess(graphics::LayerService& layers, ErrorReporter& errors)
        : layers_(layers), errors_(errors) {}

    // The record's width and height and its own pixels (pixels its buffer lacks are transparent black).
    std::optional<LayerPicture> picture(std::string_view path) override;
    // The old layer (and everything in it) leaves the tree and its place is repainted; the new one takes the
    // old one's order (0 when there was none) and is marked for drawing.
    bool replaceWithPicture(std::string_view path, LayerPicture picture) override;

  private:
    graphics::LayerService& layers_;
    ErrorReporter& errors_;
};

}  // namespace qalen::save
