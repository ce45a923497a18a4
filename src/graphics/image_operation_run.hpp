// One run of the image operation command, shared by the files that carry it out: preparation and the
// per-pixel operations (image_operation.cpp), resizing and rotation (image_operation_geometry.cpp) and the
// operations between layers (image_operation_layers.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "graphics/image_operation.hpp"
#include "graphics/image_operation_selection.hpp"
#include "graphics/image_picture.hpp"
#include "graphics/pixel_rect.hpp"

namespace qalen::graphics {

// Coordinates and sizes from a script, kept within a range far beyond any picture (pictures are at most 8192
// wide), so the arithmetic on them never overflows.
inline std::int64_t within_picture_range(std::int64_t value) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    return value < -kLimit ? -kLimit : (value > kLimit ? kLimit : value);
}

class ImageOperation {
  public:
    ImageOperation(LayerService& layers, ImageOperationContext& context, const ImageOperationRequest& request)
        : layers_(layers), c_(context), r_(request) {}

    int run();

  private:
    // --- preparation (image_operation.cpp) ---
    int resolveSource();
    int resolveDestination(std::size_t index);
    int checkArguments(const ImageSelection& selection);
    int fail(int code, std::initializer_list<ErrorArg> args);
    std::int64_t value() const { return r_.number(9).value_or(0); }
    std::int64_t secondValue() const { return r_.number(10).value_or(0); }
    // The rectangle of arguments 12..15, defaults 0, 0, width - 1, height - 1.
    PixelRect givenRectangle() const;
    // The same limited to the source; empty when nothing of it remains.
    PixelRect limitedRectangle() const;
    std::optional<ConstPicture> sourcePicture() const;

    // --- placement (image_operation.cpp) ---
    // Makes `buffer` (width x height) the pixels of `node`, marking its old and new area.
    void place(ObjectNode& node, PixelBuffer buffer, bool hasAlpha);
    // Where a result goes: the first destination, or the source.
    ObjectNode& target() const { return destinations_[0] ? *destinations_[0] : *sourceNode_; }
    static void mark(const ObjectNode& node);

    // --- the operations ---
    int runSelected(const ImageSelection& selection);
    int filter(int selector);
    int changeWholeCopy(int selector);
    int text();
    int resize(int selector);           // image_operation_geometry.cpp
    int rotate(int selector);           // image_operation_geometry.cpp
    int combine(int selector);          // image_operation_layers.cpp
    int trim();                         // image_operation_layers.cpp
    int margins();                      // image_operation_layers.cpp
    int copy(bool withProperties);      // image_operation_layers.cpp
    int exchange(bool withProperties);  // image_operation_layers.cpp

    LayerService& layers_;
    ImageOperationContext& c_;
    const ImageOperationRequest& r_;
    ObjectNode* sourceNode_ = nullptr;
    LayerRecord* source_ = nullptr;
    std::array<ObjectNode*, 3> destinations_{};
};

}  // namespace qalen::graphics
