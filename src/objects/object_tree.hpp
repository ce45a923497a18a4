// The engine's named-object trees: layers, script threads, sound channels and menus are each one ObjectTree
// whose nodes carry that tree's payload record.
//
// A node has a name (its own path component), a key (31-bit name hash, bit 31 set for a set), an order, and
// two views of its children: the sibling list, sorted by order (equal orders keep creation order; first =
// drawn first, bottom-most), and a hash index sorted by key through which leaves are found by name. A parent
// holds at most 4096 children.
//
// Removing a node never frees it at once: script commands may remove the thread that is running them, or a
// layer that a caller still points at. Removed nodes (with their subtrees) are marked `removed()`, leave the
// index and the sibling list, and are freed together, payloads included, when the owner calls
// `free_removed()` at the end of its pass or tick. A removed node keeps its parent and sibling pointers as
// they were, so a walk that stands on it can still move on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qalen {

class ErrorReporter;

// What a tree hangs on its nodes (a layer record, a script thread, a sound channel, a menu item). Nodes own
// their payload; a record shared by several nodes is held through a payload that shares it.
class NodePayload {
  public:
    virtual ~NodePayload() = default;
};

inline constexpr std::uint32_t kSetKeyBit = 0x80000000u;
inline constexpr std::size_t kMaxChildren = 4096;

// MurmurHash2 of the name bytes, masked to 31 bits.
std::uint32_t objectNameHash(std::string_view name);

class ObjectNode {
  public:
    ObjectNode(const ObjectNode&) = delete;
    ObjectNode& operator=(const ObjectNode&) = delete;
    ~ObjectNode();

    const std::string& name() const { return name_; }
    std::uint32_t key() const { return key_; }
    std::uint32_t nameHash() const { return key_ & ~kSetKeyBit; }
    bool isSet() const { return isSet_; }
    std::int64_t order() const { return order_; }
    bool removed() const { return removed_; }

    ObjectNode* parent() const { return parent_; }
    ObjectNode* firstChild() const { return firstChild_; }
    ObjectNode* lastChild() const { return lastChild_; }
    ObjectNode* previousSibling() const { return previous_; }
    ObjectNode* nextSibling() const { return next_; }
    std::size_t listedChildren() const { return listedCount_; }
    std::size_t indexedChildren() const { return index_.size(); }

    NodePayload* payload() const { return payload_.get(); }
    template <class T>
    T* payloadAs() const {
        return dynamic_cast<T*>(payload_.get());
    }
    void setPayload(std::unique_ptr<NodePayload> payload) { payload_ = std::move(payload); }
    std::unique_ptr<NodePayload> takePayload() { return std::move(payload_); }

  private:
    friend class ObjectTree;
    struct IndexEntry {
        std::uint32_t key;
        std::unique_ptr<ObjectNode> node;  // a linked node is owned by its parent's index
    };

    ObjectNode(std::string name, bool isSet, std::int64_t order);

    ObjectNode* firstChild_ = nullptr;
    ObjectNode* lastChild_ = nullptr;
    ObjectNode* previous_ = nullptr;
    ObjectNode* next_ = nullptr;
    ObjectNode* parent_ = nullptr;
    std::string name_;
    std::uint32_t key_ = 0;
    std::vector<IndexEntry> index_;  // sorted by key; equal keys newest first
    std::size_t listedCount_ = 0;
    std::int64_t order_ = 0;
    bool isSet_ = false;
    bool removed_ = false;
    std::unique_ptr<NodePayload> payload_;
    // The sibling list as an array for child_at, rebuilt after the list changes.
    std::vector<ObjectNode*> listCache_;
    bool listCacheValid_ = false;
};

class ObjectTree {
  public:
    // Errors of path walks and insertions are reported through `errors`, each with the stop flag.
    explicit ObjectTree(ErrorReporter& errors);
    ObjectTree(const ObjectTree&) = delete;
    ObjectTree& operator=(const ObjectTree&) = delete;
    ~ObjectTree();

    // The unnamed root (a set) holding the tree's top-level objects.
    ObjectNode& root() { return *root_; }
    const ObjectNode& root() const { return *root_; }

    // The node at a normalised path (see parse_layer_path) below the root, or null; reports nothing. Every
    // component but the last names a set; the last names a set or a leaf as `wantSet` says.
    ObjectNode* find_node(std::string_view path, bool wantSet) const;
    // The set that holds the last component of `path`, or null after reporting error 100230 with the first
    // component that names no set.
    ObjectNode* walk_to_parent(std::string_view path);
    // Creates the node named by `path` (without payload) and links it below its parent by `order`. Null after
    // reporting 100230 (missing parent) or 100010 (the parent already holds 4096 children); the tree is then
    // unchanged. Existing nodes of the same name are not looked for: callers look up first.
    ObjectNode* create_node(std::string_view path, bool isSet, std::int64_t order);

    // The n-th child (1-based; n <= 1 gives the first) in sibling order, or null when there are fewer.
    static ObjectNode* child_at(ObjectNode& node, std::int64_t n);
    // Moves a node to the place of `order` among its siblings (after those with an equal order).
    void set_order(ObjectNode& node, std::int64_t order);
    // Exchanges the orders of two nodes (two set_order calls).
    void swap_order(ObjectNode& a, ObjectNode& b);
    // Exchanges the names of two nodes (each keeps its own kind and parent) and files both again in their
    // parents' name indexes, so each is found under its new name. Nothing happens to a removed node.
    void exchange_names(ObjectNode& a, ObjectNode& b);
    // Sibling-list maintenance only: the name index is not touched. Both act only on a child of `parent` that
    // has not been removed; insert_child first unlinks a child that is still listed.
    static void unlink_child(ObjectNode& parent, ObjectNode& node);
    static void insert_child(ObjectNode& parent, ObjectNode& node, std::int64_t order);

    // Takes a node and its whole subtree out of the tree. The nodes stay valid (marked removed) until
    // free_removed(). Removing the root or a node already removed does nothing.
    void remove_node(ObjectNode& node);
    // Frees every node removed since the last call, with its payload; returns how many top nodes were freed.
    std::size_t free_removed();
    std::size_t removedPending() const { return removed_.size(); }

  private:
    static bool isListed(const ObjectNode& parent, const ObjectNode& node);

    ErrorReporter& errors_;
    std::unique_ptr<ObjectNode> root_;
    std::vector<std::unique_ptr<ObjectNode>> removed_;
};

}  // namespace qalen
