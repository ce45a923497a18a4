/*
 * Implements the object tree. Each node is owned by its parent's key-sorted index vector, while a
 * separate doubly linked sibling list orders the same children by their order value. Set
 * components of a path are found by scanning the sibling list, and leaves are found by binary
 * search in the index; creating a node files it in both views. Removal moves ownership from the
 * index into the tree's removed_ vector and marks the whole subtree, so pointers stay valid until
 * free_removed clears that vector. child_at answers positional queries from a per-node array that
 * every list change invalidates.
 */
#include "objects/object_tree.hpp"

#include <algorithm>

#include "base/error_codes.hpp"
#include "base/error_report.hpp"
#include "base/hash.hpp"
#include "objects/object_path.hpp"

namespace qalen {
namespace {

// objectNameHash leaves bit 31 clear, so setting it here for sets means a set and a leaf of the
// same name never share a key.
std::uint32_t keyOf(std::string_view name, bool isSet) {
    return objectNameHash(name) | (isSet ? kSetKeyBit : 0u);
}

// The first child in sibling order that is a set of this name; sets are few and are found by scanning.
ObjectNode* findChildSet(const ObjectNode& parent, std::string_view name, std::uint32_t key) {
    // Only listed children are reached from firstChild, so a removed set is never found here even
    // though its own links are kept.
    for (ObjectNode* child = parent.firstChild(); child; child = child->nextSibling())
        if (child->key() == key && child->name() == name) return child;
    return nullptr;
}

}  // namespace

std::uint32_t objectNameHash(std::string_view name) {
    // Bit 31 is cleared so that keyOf can use it as the set marker.
    return murmurHash2(name) & ~kSetKeyBit;
}

ObjectNode::ObjectNode(std::string name, bool isSet, std::int64_t order)
    : name_(std::move(name)), key_(keyOf(name_, isSet)), order_(order), isSet_(isSet) {}

ObjectNode::~ObjectNode() = default;

// The root has no parent, which is why remove_node ignores it and set_order only stores its order.
ObjectTree::ObjectTree(ErrorReporter& errors) : errors_(errors), root_(new ObjectNode("", true, 0)) {}

ObjectTree::~ObjectTree() = default;

ObjectNode* ObjectTree::find_node(std::string_view path, bool wantSet) const {
    std::vector<std::string_view> parts = splitObjectPath(path);
    const ObjectNode* node = root_.get();
    // Every component but the last must name a set; a component that names only a leaf ends the
    // walk with null.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        node = findChildSet(*node, parts[i], keyOf(parts[i], true));
        if (!node) return nullptr;
    }
    std::string_view last = parts.back();
    if (wantSet) return findChildSet(*node, last, keyOf(last, true));

    // Leaf keys lack the set bit, so a set of the same name can never match here.
    std::uint32_t key = keyOf(last, false);
    // lower_bound reaches the first entry with this key. The loop then checks every equal-key
    // entry by name, which covers hash collisions. Because the newest node comes first among equal
    // keys, the most recently created of duplicate names wins.
    auto it = std::lower_bound(node->index_.begin(), node->index_.end(), key,
                               [](const ObjectNode::IndexEntry& e, std::uint32_t k) { return e.key < k; });
    for (; it != node->index_.end() && it->key == key; ++it)
        if (it->node->name_ == last) return it->node.get();
    return nullptr;
}

// This is the same set walk as find_node, except that it reports the component that names no set,
// with the stop flag.
ObjectNode* ObjectTree::walk_to_parent(std::string_view path) {
    std::vector<std::string_view> parts = splitObjectPath(path);
    ObjectNode* node = root_.get();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        node = findChildSet(*node, parts[i], keyOf(parts[i], true));
        if (!node) {
            errors_.report(error_code::kMissingSet, {std::string(parts[i])}, true);
            return nullptr;
        }
    }
    return node;
}

ObjectNode* ObjectTree::create_node(std::string_view path, bool isSet, std::int64_t order) {
    ObjectNode* parent = walk_to_parent(path);
    if (!parent) return nullptr;
    // The limit is checked before anything is allocated or linked, so a refused creation leaves
    // the tree unchanged.
    if (parent->index_.size() >= kMaxChildren) {
        errors_.report(error_code::kOutOfMemory, {}, true);
        return nullptr;
    }
    // The path is split again because walk_to_parent returns only the parent, not the last
    // component.
    std::vector<std::string_view> parts = splitObjectPath(path);
    std::unique_ptr<ObjectNode> owned(new ObjectNode(std::string(parts.back()), isSet, order));
    ObjectNode* node = owned.get();
    // parent_ must be set before insert_child, which ignores any node whose parent_ is not that
    // parent.
    node->parent_ = parent;

    // Before the first entry whose key is not below the new one, so that among equal keys the newest is found
    // first.
    auto at = std::lower_bound(parent->index_.begin(), parent->index_.end(), node->key_,
                               [](const ObjectNode::IndexEntry& e, std::uint32_t k) { return e.key < k; });
    // The index takes ownership first; insert_child then only links the raw pointer into the
    // sibling list.
    parent->index_.insert(at, ObjectNode::IndexEntry{node->key_, std::move(owned)});
    insert_child(*parent, *node, order);
    return node;
}

// The array is rebuilt only after a list change clears listCacheValid_. For example, n = 3 gives
// listCache_[2], and n = 0 or a negative n gives the first child.
ObjectNode* ObjectTree::child_at(ObjectNode& node, std::int64_t n) {
    if (!node.listCacheValid_) {
        node.listCache_.clear();
        for (ObjectNode* child = node.firstChild_; child; child = child->next_)
            node.listCache_.push_back(child);
        node.listCacheValid_ = true;
    }
    // The cast runs only when n >= 2, so a negative n never wraps to a huge unsigned position.
    std::uint64_t position = n <= 1 ? 0 : static_cast<std::uint64_t>(n) - 1;
    return position < node.listCache_.size() ? node.listCache_[position] : nullptr;
}

void ObjectTree::set_order(ObjectNode& node, std::int64_t order) {
    // A root or a removed node sits in no sibling list, so only the stored order changes.
    if (!node.parent_ || node.removed_) {
        node.order_ = order;
        return;
    }
    ObjectNode& parent = *node.parent_;
    unlink_child(parent, node);
    insert_child(parent, node, order);
}

// Both orders are read before either call, because set_order(a, ...) overwrites a.order_. Each
// node then goes after any siblings of equal order.
void ObjectTree::swap_order(ObjectNode& a, ObjectNode& b) {
    std::int64_t orderA = a.order_;
    std::int64_t orderB = b.order_;
    set_order(a, orderB);
    set_order(b, orderA);
}

void ObjectTree::exchange_names(ObjectNode& a, ObjectNode& b) {
    // Both nodes may have different parents; each is filed again in its own parent's index. The
    // sibling lists and orders stay as they were.
    if (&a == &b || !a.parent_ || !b.parent_ || a.removed_ || b.removed_) return;
    auto takeOut = [](ObjectNode& node) {
        auto& index = node.parent_->index_;
        auto it = std::find_if(index.begin(), index.end(),
                               [&node](const ObjectNode::IndexEntry& e) { return e.node.get() == &node; });
        std::unique_ptr<ObjectNode> owned = std::move(it->node);
        index.erase(it);
        return owned;
    };
    auto fileIn = [](std::unique_ptr<ObjectNode> owned) {
        ObjectNode& node = *owned;
        auto& index = node.parent_->index_;
        auto at =
            std::lower_bound(index.begin(), index.end(), node.key_,
                             [](const ObjectNode::IndexEntry& e, std::uint32_t k) { return e.key < k; });
        index.insert(at, ObjectNode::IndexEntry{node.key_, std::move(owned)});
    };
    // Index entries carry their own copy of the key, so both nodes are taken out before the rename
    // and filed again under their new keys. This keeps each index sorted for lower_bound.
    std::unique_ptr<ObjectNode> ownedA = takeOut(a);
    std::unique_ptr<ObjectNode> ownedB = takeOut(b);
    std::swap(a.name_, b.name_);
    a.key_ = keyOf(a.name_, a.isSet_);
    b.key_ = keyOf(b.name_, b.isSet_);
    fileIn(std::move(ownedA));
    fileIn(std::move(ownedB));
}

// A node with no neighbours counts as listed only if it is the parent's first child, which tells a
// sole child apart from an unlinked node.
bool ObjectTree::isListed(const ObjectNode& parent, const ObjectNode& node) {
    return node.parent_ == &parent && !node.removed_ &&
           (node.previous_ || node.next_ || parent.firstChild_ == &node);
}

void ObjectTree::unlink_child(ObjectNode& parent, ObjectNode& node) {
    if (!isListed(parent, node)) return;
    (node.previous_ ? node.previous_->next_ : parent.firstChild_) = node.next_;
    (node.next_ ? node.next_->previous_ : parent.lastChild_) = node.previous_;
    // Clearing the links is what lets isListed treat the node as unlisted afterwards.
    node.previous_ = node.next_ = nullptr;
    --parent.listedCount_;
    parent.listCacheValid_ = false;
}

void ObjectTree::insert_child(ObjectNode& parent, ObjectNode& node, std::int64_t order) {
    // A node belongs to the list of the parent whose index holds it, once, and never after its removal.
    if (node.parent_ != &parent || node.removed_) return;
    // Unlinking first stops a node that is already listed from being linked twice and keeps
    // listedCount_ correct.
    unlink_child(parent, node);
    node.order_ = order;
    ObjectNode* before = parent.firstChild_;
    while (before && before->order_ <= order) before = before->next_;
    node.next_ = before;
    // When no later sibling exists, the node is appended after lastChild_.
    node.previous_ = before ? before->previous_ : parent.lastChild_;
    (node.previous_ ? node.previous_->next_ : parent.firstChild_) = &node;
    (before ? before->previous_ : parent.lastChild_) = &node;
    ++parent.listedCount_;
    parent.listCacheValid_ = false;
}

void ObjectTree::remove_node(ObjectNode& node) {
    if (!node.parent_ || node.removed_) return;
    ObjectNode& parent = *node.parent_;

    auto it = std::lower_bound(parent.index_.begin(), parent.index_.end(), node.key_,
                               [](const ObjectNode::IndexEntry& e, std::uint32_t k) { return e.key < k; });
    while (it != parent.index_.end() && it->key == node.key_ && it->node.get() != &node) ++it;
    if (it == parent.index_.end() || it->node.get() != &node) return;
    std::unique_ptr<ObjectNode> owned = std::move(it->node);
    parent.index_.erase(it);

    // Leave the list without clearing the node's own links, so a walk standing on it can still move on.
    ObjectNode* previous = node.previous_;
    ObjectNode* next = node.next_;
    // unlink_child nulls the node's links, so they are saved above and restored after it.
    unlink_child(parent, node);
    node.previous_ = previous;
    node.next_ = next;

    // Descendants are only marked. They stay owned by their parents' indexes and linked in their
    // own lists, so freeing the top node frees the whole subtree.
    std::vector<ObjectNode*> stack{&node};
    while (!stack.empty()) {
        ObjectNode* n = stack.back();
        stack.pop_back();
        n->removed_ = true;
        for (const ObjectNode::IndexEntry& child : n->index_) stack.push_back(child.node.get());
    }
    removed_.push_back(std::move(owned));
}

std::size_t ObjectTree::free_removed() {
    // Destroying each top node frees its subtree and payloads through the nodes' owning members.
    std::size_t count = removed_.size();
    removed_.clear();
    return count;
}

}  // namespace qalen
