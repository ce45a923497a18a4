/*
 * Implements the layer service, which owns the layer tree, pixel allocator, kernels, worker pool
 * and compositor and passes the engine's start-up, per-frame and shutdown calls to them. The
 * compositor is built last in the constructor because it takes references to the tree, kernels,
 * workers and allocator. The displayed_ slots name the set each window shows, and remove_layer and
 * compose_set keep them in step with the tree. Nodes taken out of the tree stay allocated until
 * endOfFrame frees them.
 */
#include "graphics/layer_service.hpp"

#include "graphics/dirty_regions.hpp"
#include "graphics/image_loader.hpp"
#include "graphics/qcg_unpack.hpp"

namespace qalen::graphics {

LayerService::LayerService(ErrorReporter& errors, MessageSink& messages)
    : errors_(errors),
      messages_(messages),
      tree_(errors),
      allocator_(errors, messages),
      compositor_(std::make_unique<Compositor>(tree_, kernels_, workers_, allocator_, errors)) {
    // Registers the .qcg unpack job kinds so that decode_qcg can split its two parts across
    // workers.
    register_qcg_unpack_jobs(workers_);
}

LayerService::~LayerService() {
    workers_.stop_workers();
}

void LayerService::selectPixelPrimitives(std::optional<SimdForm> forced) {
    kernels_ = KernelSet(forced);
}

void LayerService::startWorkers(int count) {
    workers_.start_workers(count);
}

bool LayerService::createMainSet(std::int64_t width, std::int64_t height) {
    ObjectNode* main = create_layer_set("W0", width, height, 1);
    // This also runs with a null main, which leaves window 0 showing nothing.
    setDisplayedSet(0, main);
    if (main != nullptr)
        layer_of(*main)->displayed = false;  // the start-up choice is not the window command's
    return main != nullptr;
}

ObjectNode* LayerService::create_layer_set(std::string_view path, std::int64_t width, std::int64_t height,
                                           std::int64_t order) {
    PixelBuffer canvas;
    // With a width or height of 0 or below, the canvas stays empty, and the set is made without
    // pixels of its own or a dirty rectangle.
    if (width > 0 && height > 0) {
        // The canvas is allocated before the node is made, so a refused canvas returns null after
        // the allocator's report and leaves the tree unchanged.
        if (!allocator_.allocate(canvas, width, height)) return nullptr;
        canvas.clear();
    }
    // If the node cannot be made, the canvas is freed on return.
    ObjectNode* node = tree_.create_node(path, true, order);
    if (node == nullptr) return nullptr;
    LayerRecord& set = attach_new_layer_record(*node);
    set.width = set.loadedWidth = static_cast<std::int32_t>(width);
    set.height = set.loadedHeight = static_cast<std::int32_t>(height);
    set.ownBuffer = std::move(canvas);
    if (width > 0 && height > 0) {
        set.dirty = set.ownRect();
        set.dirtyValid = true;
        set.presentWhole = true;
    }
    // This runs even without a canvas, so the sets above learn of the new one.
    mark_set_dirty(*node);
    return node;
}

void LayerService::remove_layer(ObjectNode& node) {
    // A set leaves every window that shows it, or anything inside it.
    for (const ObjectNode* n = renderTarget_; n != nullptr; n = n->parent())
        if (n == &node) {
            renderTarget_ = nullptr;
            break;
        }
    // Each window slot is checked on its own by walking up from the shown set. The slot is cleared
    // when the removed node is that set or contains it. Its displayed flag is reset while the
    // record still exists.
    for (ObjectNode*& shown : displayed_) {
        for (const ObjectNode* n = shown; n != nullptr; n = n->parent())
            if (n == &node) {
                if (LayerRecord* record = layer_of(*shown)) record->displayed = false;
                shown = nullptr;
                break;
            }
    }
    // The windows and the render target are cleared first, so nothing keeps pointing at a node
    // queued for freeing.
    tree_.remove_node(node);
}

bool LayerService::load_image(LayerRecord& layer, std::string_view name, std::string_view commandName) {
    if (imageLoader_) return imageLoader_(layer, name, commandName);
    clear_image(layer);
    return true;
}

ObjectNode* LayerService::displayedSet(int window) const {
    // A window outside 0..3 gives null, for example -1 or 4.
    return window >= 0 && window < kWindowCount ? displayed_[static_cast<std::size_t>(window)] : nullptr;
}

void LayerService::setDisplayedSet(int window, ObjectNode* set) {
    // A window outside 0..3 is ignored.
    if (window < 0 || window >= kWindowCount) return;
    displayed_[static_cast<std::size_t>(window)] = set;
}

ComposeOutcome LayerService::composeWindow(int index, std::int64_t frame) {
    // The frame is stamped even when the window shows nothing.
    frame_ = frame;
    ObjectNode* set = displayedSet(index);
    if (set == nullptr) return ComposeOutcome::Continue;
    return compositor_->compose_window(*set, frame) ? ComposeOutcome::Continue
                                                    : ComposeOutcome::CloseRequested;
}

bool LayerService::compose_set(ObjectNode& set, std::int64_t frame) {
    const bool ok = compositor_->compose_set(set, frame);
    // For each window showing this set, the whole own rectangle is merged into its dirty area, so
    // the window recomposes it in the next frame.
    for (ObjectNode* shown : displayed_)
        if (shown == &set)
            if (LayerRecord* record = layer_of(set)) merge_dirty(*record, record->ownRect());
    return ok;
}

void LayerService::endOfFrame() {
    // Every set's frame state is cleared from the root down. Only then are the nodes removed
    // during the frame freed.
    end_frame_of_sets(tree_.root());
    tree_.free_removed();
}

}  // namespace qalen::graphics
