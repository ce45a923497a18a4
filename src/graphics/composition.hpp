// CPU composition: a layer set's canvas recomposed from its children, bottom to top, with the row kernels.
//
// Two modes. Flattened (what a window shows): the children of nested sets are drawn straight into the
// displayed set's canvas, the target; a nested set is only a folder with a position (and, when it has a
// size, a clip), and a hidden set hides everything in it. Own canvas (on demand): every nested set is first
// composed into its own canvas and then drawn into its parent like an opaque picture.
//
// A window's displayed set is recomposed where it is dirty. Each nested set is redrawn over the whole part
// its parent needs (its own dirty rectangle may be older than this frame). An opaque layer that covers the
// whole area stops the walk downwards; without one the area is cleared first. The rows of every layer are
// shared among the worker pool's workers; the picture is the same with any number of workers.
#pragma once

#include <cstdint>

#include "base/error_report.hpp"
#include "graphics/kernel_dispatch.hpp"
#include "graphics/layer_record.hpp"
#include "graphics/pixel_buffer.hpp"
#include "graphics/worker_pool.hpp"
#include "objects/object_tree.hpp"

namespace qalen::graphics {

// The worker-pool job kinds of the layer draws, one per kernel variant.
inline constexpr int kJobDrawOpaque = 101;
inline constexpr int kJobDrawMaskedOpaque = 102;
inline constexpr int kJobDrawAlpha = 103;
inline constexpr int kJobDrawMaskedAlpha = 104;

// Jobs below this many pixels are drawn on the calling thread: waking the workers would cost more.
inline constexpr std::int64_t kInlineDrawPixels = 16384;

class Compositor {
  public:
    // Registers the draw jobs with `pool`. Everything given must outlive the compositor.
    Compositor(ObjectTree& tree, const KernelSet& kernels, WorkerPool& pool, PixelAllocator& allocator,
               ErrorReporter& errors);

    // Recomposes the dirty part of `set`'s canvas in flattened mode, if the set is visible and something
    // in it changed. False when the composition failed (a mask of the wrong size, an adjusted copy that
    // could not be allocated, a mask name that is not a valid path); the error has been reported.
    bool compose_window(ObjectNode& set, std::int64_t frame);
    // Composes `set` into its own canvas, all of it, in own-canvas mode. False as above.
    bool compose_set(ObjectNode& set, std::int64_t frame);

    // Draws smaller than `pixels` run on the calling thread (tests set 0 to send every draw to the pool).
    void set_inline_draw_pixels(std::int64_t pixels) { inlineDrawPixels_ = pixels; }

    // The base of mask paths.
    static constexpr const char* kMaskBase = "W0";

  private:
    enum class Mode { Flattened, OwnCanvas };
    struct Pass {
        Mode mode;
        std::int64_t frame;
        LayerRecord* target;   // the canvas drawn into in flattened mode
        PixelRect targetArea;  // what is recomposed of the target this pass
    };

    bool compose(const ObjectNode& node, LayerRecord& set, Pass& pass, std::int64_t offsetX,
                 std::int64_t offsetY, const PixelRect& region, bool top);
    const ObjectNode* cover_of(const ObjectNode& node, const PixelRect& area, Mode mode) const;
    bool draw_layer(const ObjectNode& node, LayerRecord& layer, Pass& pass, std::uint32_t* canvas,
                    std::int64_t canvasWidth, const PixelRect& area, std::int64_t layerX,
                    std::int64_t layerY);
    bool resolve_mask(const LayerRecord& layer, const LayerRecord*& mask);
    bool prepare_pixels(LayerRecord& layer, std::int64_t frame);

    ObjectTree& tree_;
    const KernelSet& kernels_;
    WorkerPool& pool_;
    PixelAllocator& allocator_;
    ErrorReporter& errors_;
    std::int64_t inlineDrawPixels_ = kInlineDrawPixels;
};

}  // namespace qalen::graphics
