// The layer subsystem: the layer tree (root set "W0"), the pixel kernels, composition and the worker pool.
//
// Built from the error reporter and the message sink it reports through; the engine owns it and calls its
// start-up, per-frame and shutdown steps in the engine's order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "base/error_report.hpp"
#include "base/message_sink.hpp"
#include "graphics/composition.hpp"
#include "graphics/kernel_dispatch.hpp"
#include "graphics/layer_record.hpp"
#include "graphics/pixel_buffer.hpp"
#include "graphics/worker_pool.hpp"
#include "objects/object_tree.hpp"

namespace qalen::graphics {

enum class [[nodiscard]] ComposeOutcome{Continue, CloseRequested};

inline constexpr int kWindowCount = 4;

class LayerService {
  public:
    LayerService(ErrorReporter& errors, MessageSink& messages);
    LayerService(const LayerService&) = delete;
    LayerService& operator=(const LayerService&) = delete;
    ~LayerService();

    // The layer tree; its root set "W0" is made at start-up.
    ObjectTree& tree() { return tree_; }
    PixelAllocator& allocator() { return allocator_; }
    MessageSink& messages() { return messages_; }
    const KernelSet& kernels() const { return kernels_; }
    WorkerPool& workers() { return workers_; }
    Compositor& compositor() { return *compositor_; }

    // --- start-up ---
    // Chooses the kernels' processor form: the fastest the processor has, or the one forced.
    void selectPixelPrimitives(std::optional<SimdForm> forced = std::nullopt);
    // The blend tables are immutable data built on first use: nothing to do.
    void buildBlendTables() {}
    // Starts `count` worker threads (1..4).
    void startWorkers(int count);
    // Makes the main set "W0" (order 1) with a cleared canvas of the main window's size, wholly dirty, and
    // makes it the set window 0 displays. False after reporting when the canvas cannot be held.
    bool createMainSet(std::int64_t width, std::int64_t height);

    // --- the tree ---
    // Creates a set (`path` normalised, without the trailing "/") with a cleared canvas of width x height (no
    // canvas when either is 0), wholly dirty and to be presented whole, and marks it dirty upward. Null after
    // reporting when the node or canvas cannot be made (the tree is then unchanged).
    ObjectNode* create_layer_set(std::string_view path, std::int64_t width, std::int64_t height,
                                 std::int64_t order);
    // Takes a layer or set (with everything in it) out of the tree; no window keeps showing a removed set.
    // The nodes and their records are freed at the end of the frame.
    void remove_layer(ObjectNode& node);

    // Loads an image file into a layer: its pixels, size and alpha (the engine installs the loader that reads
    // the game's files). False after reporting when the file cannot be decoded; `commandName` names the
    // running command in the report. Without a loader every name gives the placeholder of a missing image.
    using ImageLoader =
        std::function<bool(LayerRecord& layer, std::string_view name, std::string_view commandName)>;
    void setImageLoader(ImageLoader loader) { imageLoader_ = std::move(loader); }
    bool load_image(LayerRecord& layer, std::string_view name, std::string_view commandName);

    // The layer the GPU renderer draws its scene into (null: none).
    void setRenderTarget(ObjectNode* node) { renderTarget_ = node; }
    ObjectNode* renderTarget() const { return renderTarget_; }
    // The frame counter of the last composition (commands that compose on demand stamp with it).
    std::int64_t frame() const { return frame_; }

    // The set each window displays (null: none).
    ObjectNode* displayedSet(int window) const;
    void setDisplayedSet(int window, ObjectNode* set);

    // --- every frame ---
    // Updates the layer tree of the main layer set after the thread passes (nothing to do on the CPU path).
    void updateLayerTree() {}
    // Composes the set window `index` displays (flattened, where it is dirty). A failed composition asks
    // the window to close, as the engine has always done.
    ComposeOutcome composeWindow(int index, std::int64_t frame);
    // Composes a set into its own canvas, all of it. When the set is also displayed, its canvas then holds
    // an own-canvas picture, so the whole of it is recomposed for the window in the next frame.
    bool compose_set(ObjectNode& set, std::int64_t frame);
    // The layer tree's end-of-frame step: every set's frame state cleared, removed layers freed.
    void endOfFrame();

    // --- shutdown ---
    // Stops and joins the worker threads.
    void stopWorkers() { workers_.stop_workers(); }

  private:
    ErrorReporter& errors_;
    MessageSink& messages_;
    ObjectTree tree_;
    PixelAllocator allocator_;
    KernelSet kernels_;
    WorkerPool workers_;
    std::unique_ptr<Compositor> compositor_;
    std::array<ObjectNode*, kWindowCount> displayed_{};
    ImageLoader imageLoader_;
    ObjectNode* renderTarget_ = nullptr;
    std::int64_t frame_ = 0;
};

}  // namespace qalen::graphics
