/*
 * Implements pixel replacement on a record and the helpers that attach, find and share records.
 * Nodes hold records through LayerPayload, which wraps a shared_ptr.
 */
#include "graphics/layer_record.hpp"

namespace qalen::graphics {

void LayerRecord::replacePixels(PixelBuffer buffer) {
    ownBuffer = std::move(buffer);
    // The adjusted copy is dropped and the own buffer is drawn; the -1 stamp forces a rebuild.
    adjustedCopy.release();
    drawsAdjustedCopy = false;
    invalidateAdjustedCopy();
}

LayerRecord* layer_of(const ObjectNode& node) {
    const auto* payload = node.payloadAs<LayerPayload>();
    return payload ? &payload->record() : nullptr;
}

LayerRecord& attach_new_layer_record(ObjectNode& node) {
    auto record = std::make_shared<LayerRecord>();
    LayerRecord& result = *record;
    node.setPayload(std::make_unique<LayerPayload>(std::move(record)));
    return result;
}

void share_layer_record(ObjectNode& node, const ObjectNode& source) {
    const auto* payload = source.payloadAs<LayerPayload>();
    if (payload == nullptr) return;
    // Both payloads point at one record, so changes through either node show in both. A source
    // without a record leaves the node unchanged.
    node.setPayload(std::make_unique<LayerPayload>(payload->shared()));
}

long share_count(const ObjectNode& node) {
    const auto* payload = node.payloadAs<LayerPayload>();
    // use_count counts every shared_ptr to the record, so an unshared record gives 1.
    return payload ? payload->shared().use_count() : 0;
}

}  // namespace qalen::graphics
