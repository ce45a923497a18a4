/*
 * Gives the save data its access to the layer tree. Both methods first parse a script layer name
 * into a tree path below "W0", with errors reported through errors_. picture copies the layer's
 * own pixel buffer into a zeroed picture of the record's size. replaceWithPicture allocates the
 * new buffer, removes any layer at that path while keeping its order, creates a fresh node with a
 * new layer record, and marks both the old and the new node dirty so they are redrawn.
 */
#include "save/layer_tree_access.hpp"

#include <algorithm>
#include <cstring>

#include "base/error_codes.hpp"
#include "graphics/dirty_regions.hpp"
#include "objects/object_path.hpp"

namespace qalen::save {

namespace {

// Script layer names are taken below the main set.
constexpr std::string_view kLayerBase = "W0";

// isSet tells whether the path names a set rather than a plain layer; find_node and create_node
// both need it.
struct ParsedPath {
    std::string path;
    bool isSet = false;
};

std::optional<ParsedPath> parse(std::string_view name, ErrorReporter& errors) {
    ParsedPath parsed;
    const PathKind kind = parse_layer_path(parsed.path, name, kLayerBase, false, errors);
    if (kind == PathKind::Invalid) return std::nullopt;
    parsed.isSet = kind == PathKind::Set;
    return parsed;
}

// The path of the set that holds the last component, empty for the tree's root.
std::string parentPath(const std::string& path) {
    std::vector<std::string_view> components = splitObjectPath(path);
    // A single component is a top-level entry, whose parent is the root.
    if (components.size() <= 1) return std::string();
    const std::string_view last = components.back();
    // The split views point into `path` itself, so the last view's offset in `path`, less one
    // separator character, is the length of the parent's path.
    return path.substr(0, static_cast<std::size_t>(last.data() - path.data()) - 1);
}

void markDirty(const ObjectNode& node) {
    if (node.isSet())
        graphics::mark_set_dirty(node);
    else
        graphics::mark_layer_dirty(node);
}

}  // namespace

std::optional<LayerPicture> LayerTreeAccess::picture(std::string_view name) {
    std::optional<ParsedPath> parsed = parse(name, errors_);
    if (!parsed) return std::nullopt;
    ObjectNode* node = layers_.tree().find_node(parsed->path, parsed->isSet);
    const graphics::LayerRecord* record = node ? graphics::layer_of(*node) : nullptr;
    // A missing node, a node without a layer record and a record with no size all give no picture.
    if (record == nullptr || record->width < 1 || record->height < 1) return std::nullopt;
    LayerPicture picture;
    picture.width = record->width;
    picture.height = record->height;
    picture.pixels.assign(
        std::size_t{4} * static_cast<std::size_t>(record->width) * static_cast<std::size_t>(record->height),
        0);
    const graphics::PixelBuffer& buffer = record->ownBuffer;
    if (buffer.empty()) return picture;
    // The buffer's size may differ from the record's, so only the overlap is copied and the rest
    // stays zero. A 100 x 50 record over an 80 x 60 buffer copies 320 bytes in each of 50 rows.
    const std::size_t rowBytes =
        std::size_t{4} * static_cast<std::size_t>(std::min(buffer.width(), picture.width));
    for (int y = 0; y < std::min(buffer.height(), picture.height); ++y)
        std::memcpy(picture.pixels.data() + std::size_t{4} * static_cast<std::size_t>(picture.width) * y,
                    buffer.row(y), rowBytes);
    return picture;
}

bool LayerTreeAccess::replaceWithPicture(std::string_view name, LayerPicture picture) {
    std::optional<ParsedPath> parsed = parse(name, errors_);
    if (!parsed) return false;
    ObjectTree& tree = layers_.tree();
    const std::string parent = parentPath(parsed->path);
    // An empty parent is the root and needs no lookup; any other parent must already exist as a
    // set.
    if (!parent.empty() && tree.find_node(parent, true) == nullptr) return false;
    graphics::PixelBuffer buffer;
    // The buffer is allocated before the old layer is removed, so a failed allocation leaves the
    // old layer in place.
    if (!layers_.allocator().allocate(buffer, picture.width, picture.height, error_code::kOutOfMemory))
        return false;
    // This expects pixels to hold exactly width x 4 x height bytes, which decodeLayerPayload
    // ensures.
    std::memcpy(buffer.data(), picture.pixels.data(), picture.pixels.size());
    std::int64_t order = 0;
    if (ObjectNode* old = tree.find_node(parsed->path, parsed->isSet)) {
        // The new node takes the old one's order so that the stacking stays the same; without an
        // old layer the order is 0.
        order = old->order();
        // The old node is marked dirty before it is removed, so that the area it covered is
        // redrawn.
        markDirty(*old);
        layers_.remove_layer(*old);
    }
    ObjectNode* node = tree.create_node(parsed->path, parsed->isSet, order);
    if (node == nullptr) return false;
    graphics::LayerRecord& record = graphics::attach_new_layer_record(*node);
    // The loaded size is set equal to the picture's size, as the LayerAccess contract asks.
    record.width = record.loadedWidth = picture.width;
    record.height = record.loadedHeight = picture.height;
    record.replacePixels(std::move(buffer));
    markDirty(*node);
    return true;
}

}  // namespace qalen::save
