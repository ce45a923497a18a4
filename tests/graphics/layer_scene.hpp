// A layer service on recording sinks, with helpers that build image layers as the layer command will
// (node, record, pixels, marks), and an independent from-scratch renderer of what a window shows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/dirty_regions.hpp"
#include "graphics/layer_record.hpp"
#include "graphics/layer_service.hpp"
#include "support/recording_error_reporter.hpp"
#include "support/recording_message_sink.hpp"

namespace qalen::graphics::testing {

// An image layer at `path` (relative to W0), made as the layer command makes one: node, record, pixels from
// `pixel(x, y)`, marked dirty.
inline ObjectNode& add_image_layer(LayerService& layers, std::string_view path, std::int64_t x,
                                   std::int64_t y, int width, int height,
                                   const std::function<std::uint32_t(int, int)>& pixel, bool hasAlpha = false,
                                   std::int64_t order = 0) {
    ObjectNode* node = layers.tree().create_node("W0/" + std::string(path), false, order);
    LayerRecord& record = attach_new_layer_record(*node);
    PixelBuffer buffer;
    layers.allocator().allocate(buffer, width, height);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) buffer.row(py)[px] = pixel(px, py);
    record.replacePixels(std::move(buffer));
    record.width = record.loadedWidth = width;
    record.height = record.loadedHeight = height;
    record.x = x;
    record.y = y;
    record.hasAlpha = hasAlpha;
    mark_layer_dirty(*node);
    return *node;
}

class LayerScene {
  public:
    explicit LayerScene(int workers = 1, std::int64_t width = 64, std::int64_t height = 48) {
        layers.startWorkers(workers);
        layers.createMainSet(width, height);
    }

    ObjectNode& main() { return *layers.displayedSet(0); }
    LayerRecord& mainRecord() { return *layer_of(main()); }

    // An image layer at `path` (relative to W0), its pixels from `pixel(x, y)`, marked dirty.
    ObjectNode& addImage(std::string_view path, std::int64_t x, std::int64_t y, int width, int height,
                         const std::function<std::uint32_t(int, int)>& pixel, bool hasAlpha = false,
                         std::int64_t order = 0) {
        return add_image_layer(layers, path, x, y, width, height, pixel, hasAlpha, order);
    }
    ObjectNode& addSolid(std::string_view path, std::int64_t x, std::int64_t y, int width, int height,
                         std::uint32_t colour, bool hasAlpha = false, std::int64_t order = 0) {
        return addImage(
            path, x, y, width, height, [colour](int, int) { return colour; }, hasAlpha, order);
    }

    // Marks a node the way the layer command does before and after a change.
    static void mark(const ObjectNode& node) {
        if (node.isSet())
            mark_set_dirty(node);
        else
            mark_layer_dirty(node);
    }
    template <class Change>
    static void change(ObjectNode& node, Change&& apply) {
        mark(node);
        apply(*layer_of(node));
        mark(node);
    }

    // One frame: compose window 0, then the end-of-frame step. False when the composition failed.
    bool frame() {
        const bool ok = layers.composeWindow(0, ++frameNumber) == ComposeOutcome::Continue;
        layers.endOfFrame();
        return ok;
    }

    std::vector<std::uint32_t> canvas() {
        const LayerRecord& main = mainRecord();
        return {main.ownBuffer.data(), main.ownBuffer.data() + main.ownBuffer.pixelCount()};
    }
    std::uint32_t at(int x, int y) { return mainRecord().ownBuffer.row(y)[x]; }

    qalen::testing::RecordingErrorReporter errors;
    qalen::testing::RecordingMessageSink messages;
    LayerService layers{errors, messages};
    std::int64_t frameNumber = 0;
};

// What window 0 should show, composed from scratch pixel by pixel with the scalar kernels: a cleared canvas,
// then every drawable layer in display order, nested sets as folders that clip to their size (pass-through
// when they have none), hidden sets hiding their contents.
std::vector<std::uint32_t> render_from_scratch(LayerService& layers, const ObjectNode& main);

}  // namespace qalen::graphics::testing
