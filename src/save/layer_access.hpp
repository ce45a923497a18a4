// What the save data needs of the layer tree: a layer's picture for a snapshot, and a fresh layer made from a
// loaded picture. The layer subsystem provides it; until then no layer exists for the save commands.
#pragma once

#include <optional>
#include <string_view>

#include "save/layer_payload.hpp"

namespace qalen::save {

class LayerAccess {
  public:
    virtual ~LayerAccess() = default;
    // The picture of the layer at `path` (engine text, the layer path rules apply); nullopt when there is
    // none.
    virtual std::optional<LayerPicture> picture(std::string_view path) = 0;
    // Removes the layer at `path` with its children when there is one, and makes a new layer there with
    // default properties that takes the picture's size (also as its loaded size) and pixels. False when no
    // layer can be made there (its parent does not exist).
    virtual bool replaceWithPicture(std::string_view path, LayerPicture picture) = 0;
};

// Stands in while the layer tree has no layers for the save data: no layer is ever found or made.
class NoLayers final : public LayerAccess {
  public:
    std::optional<LayerPicture> picture(std::string_view) override { return std::nullopt; }
    bool replaceWithPicture(std::string_view, LayerPicture) override { return false; }
};

}  // namespace qalen::save
