// The layer record: what an image layer or a layer set of the layer tree holds. The same record serves both;
// a set's pixel buffer is its canvas, into which its visible children are composed.
//
// Several nodes may share one record (share count); it is freed with the last node that holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/frame_set.hpp"
#include "graphics/gif_frames.hpp"
#include "graphics/pixel_buffer.hpp"
#include "graphics/pixel_rect.hpp"
#include "objects/object_tree.hpp"

namespace qalen::graphics {

// The empty frame bounds: any rectangle merged into them replaces them.
inline constexpr PixelRect kEmptyFrameBounds{999999999, 999999999, -999999999, -999999999};

inline constexpr std::int32_t kNeutralSaturation = 128;
inline constexpr std::int32_t kNeutralColourBalance = 0x808080;

// What draws a layer: the CPU composition, the GPU renderer from its own texture, or the animation plug-in.
enum class GpuMode : std::uint8_t { Cpu = 0, Texture = 1, Plugin = 2 };

struct LayerRecord {
    // --- dirty bookkeeping ---
    bool displayed = false;  // a window's displayed set chosen by the window command
    std::int32_t previousUpdateCount = 0;
    std::int32_t updateCount = 0;               // dirty rectangles merged in this frame
    PixelRect frameBounds = kEmptyFrameBounds;  // everything recomposed in this set during the frame
    PixelRect dirty;                            // in the layer's own pixels; meaningful while dirtyValid
    bool dirtyValid = false;
    bool presentWhole = false;  // the whole canvas must be presented

    std::string maskName;  // path of the layer whose pixels mask this one; empty for none
    std::int64_t userValue1 = 0;
    std::int64_t userValue2 = 0;
    std::int64_t x = 0;  // position of the top-left corner in the parent set
    std::int64_t y = 0;
    std::int32_t saturation = kNeutralSaturation;        // 0..256
    std::int32_t colourBalance = kNeutralColourBalance;  // 0xRRGGBB, 128 neutral in each
    std::int32_t width = 1;
    std::int32_t height = 1;
    bool enabled = true;
    std::int16_t opacity = 256;     // 0..256
    std::int16_t maskLevel = 256;   // 0..256
    std::int16_t maskSoftness = 0;  // 0..256, 256 = hard
    bool hasAlpha = false;
    std::uint8_t blendMode = 0;  // 0..18
    bool visible = true;

    // The pixels: the own buffer, and the copy made with colour balance and saturation applied when those
    // are not neutral (made at most once per frame; `adjustmentStamp` is the frame it was made in, -1 when
    // it must be made again).
    PixelBuffer ownBuffer;
    PixelBuffer adjustedCopy;
    bool drawsAdjustedCopy = false;
    std::int64_t adjustmentStamp = 0;

    // The frames of the GIF picture the layer holds (null for other pictures).
    std::unique_ptr<GifFrameTable> gifFrames;
    // The frame set file attached to the layer (null for none).
    std::unique_ptr<FrameSet> frameSet;

    std::int32_t loadedWidth = 1;  // the image as loaded or created, kept when the canvas is cropped
    std::int32_t loadedHeight = 1;
    bool changed = false;  // something inside this set changed in this frame
    bool flag45 = false;
    GpuMode gpuMode = GpuMode::Cpu;
    std::int64_t x100 = 0;  // position in 1/100 pixel, kept in step with x and y
    std::int64_t y100 = 0;
    std::int64_t zoomX = 10000;  // 1/100 percent
    std::int64_t zoomY = 10000;
    std::int64_t centreX = 0;  // 1/100 pixel
    std::int64_t centreY = 0;
    std::int64_t pluginOffsetX = 0;
    std::int64_t pluginOffsetY = 0;
    std::int64_t value39 = 0;
    float rotation1 = 0, rotation2 = 0, rotation3 = 0;  // 1/100 degree
    std::int32_t secondSaturation = kNeutralSaturation;
    std::int32_t secondColourBalance = kNeutralColourBalance;
    bool flag42 = false;
    std::string secondLayerName;
    std::int16_t level44 = 0;

    // The pixels composition reads (null when the layer holds none).
    const std::uint32_t* pixels() const { return drawsAdjustedCopy ? adjustedCopy.data() : ownBuffer.data(); }
    bool hasPixels() const { return pixels() != nullptr; }
    // The layer's rectangle in its parent set.
    PixelRect rectInParent() const { return rect_at(x, y, width, height); }
    PixelRect ownRect() const { return rect_at(0, 0, width, height); }
    // Whether the layer takes part in a draw: visible, not transparent, not masked away, drawn by the CPU.
    bool drawable() const {
        return visible && opacity != 0 && !(!maskName.empty() && maskLevel == 0) && gpuMode == GpuMode::Cpu;
    }
    // Makes the next draw rebuild the adjusted copy (after the pixels or the adjustments change).
    void invalidateAdjustedCopy() { adjustmentStamp = -1; }
    // Takes a new own buffer of the size it has; the adjusted copy must be made again.
    void replacePixels(PixelBuffer buffer);
};

// A node's hold on a record; several nodes may hold the same one.
class LayerPayload final : public NodePayload {
  public:
    explicit LayerPayload(std::shared_ptr<LayerRecord> record) : record_(std::move(record)) {}
    LayerRecord& record() const { return *record_; }
    const std::shared_ptr<LayerRecord>& shared() const { return record_; }

  private:
    std::shared_ptr<LayerRecord> record_;
};

// The record a layer node holds, or null.
LayerRecord* layer_of(const ObjectNode& node);
// Attaches a new record with every field at its default.
LayerRecord& attach_new_layer_record(ObjectNode& node);
// Makes `node` hold `source`'s record too.
void share_layer_record(ObjectNode& node, const ObjectNode& source);
// How many nodes hold the record.
long share_count(const ObjectNode& node);

}  // namespace qalen::graphics
