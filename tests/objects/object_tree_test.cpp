/*
 * Tests the named object tree. Each node is keyed by a name hash plus a set bit, indexed under its
 * parent for lookup by path, and also linked into an order-sorted sibling list. create_node walks
 * to the parent set and adds the node to both structures, and find_node looks it up along the
 * path. remove_node marks a subtree removed and unlinks it at once, while free_removed destroys
 * nodes and payloads later; several tests rely on that delay to walk siblings or positions while
 * removing. Errors go to the recording reporter the tree is built with.
 */
#include "objects/object_tree.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/recording_error_reporter.hpp"

namespace qalen {
namespace {

// Follows forward sibling links from the first child, so only listed children appear.
std::vector<std::string> childNames(const ObjectNode& parent) {
    std::vector<std::string> names;
    for (ObjectNode* c = parent.firstChild(); c; c = c->nextSibling()) names.push_back(c->name());
    return names;
}

// "prefix" + number (written out: GCC 12 warns falsely about a literal + std::to_string).
std::string numbered(std::string prefix, std::size_t n) {
    prefix += std::to_string(n);
    return prefix;
}

// Counts its own destruction, to see when a payload is freed.
struct CountingPayload : NodePayload {
    // Holds a reference to a counter owned by the test, which must outlive the payload.
    explicit CountingPayload(int& freed) : freed(freed) {}
    ~CountingPayload() override { ++freed; }
    int& freed;
};

class ObjectTreeTest : public ::testing::Test {
  protected:
    // Declared before tree, so it is built first and destroyed after the tree it is handed to.
    testing::RecordingErrorReporter errors;
    ObjectTree tree{errors};
};

TEST(ObjectNameHash, KnownValues) {
    // The pinned values are reused below as expected node keys.
    EXPECT_EQ(objectNameHash(""), 0u);
    EXPECT_EQ(objectNameHash("W0"), 0x2E73B7B7u);
    EXPECT_EQ(objectNameHash("bg"), 0x313CD8FFu);
    EXPECT_EQ(objectNameHash("sky"), 0x64D5A0A5u);
}

TEST_F(ObjectTreeTest, CreatesAndFindsSetsAndLeaves) {
    // A set and a leaf may share the name bg under W0; their keys differ only in the set bit, and
    // each is found only with the matching isSet flag.
    ObjectNode* w0 = tree.create_node("W0", true, 1);
    ObjectNode* bgSet = tree.create_node("W0/bg", true, 0);
    ObjectNode* bgLeaf = tree.create_node("W0/bg", false, 0);
    ObjectNode* sky = tree.create_node("W0/bg/sky", false, 5);
    ASSERT_TRUE(w0 && bgSet && bgLeaf && sky);

    EXPECT_EQ(w0->key(), 0x2E73B7B7u | kSetKeyBit);
    EXPECT_EQ(bgLeaf->key(), 0x313CD8FFu);
    EXPECT_TRUE(bgSet->isSet());
    // Components below bg resolve through the set, never through the leaf of the same name.
    EXPECT_EQ(sky->parent(), bgSet);
    EXPECT_EQ(sky->order(), 5);

    EXPECT_EQ(tree.find_node("W0", true), w0);
    EXPECT_EQ(tree.find_node("W0", false), nullptr);
    EXPECT_EQ(tree.find_node("W0/bg", true), bgSet);
    EXPECT_EQ(tree.find_node("W0/bg", false), bgLeaf);
    EXPECT_EQ(tree.find_node("W0/bg/sky", false), sky);
    EXPECT_EQ(tree.find_node("W0/bg/sky", true), nullptr);
    EXPECT_EQ(tree.find_node("W0/bg/cloud", false), nullptr);
    // Both bg nodes count, in the index and in the list alike.
    EXPECT_EQ(w0->indexedChildren(), 2u);
    EXPECT_EQ(w0->listedChildren(), 2u);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(ObjectTreeTest, MissingIntermediateSet) {
    tree.create_node("W0", true, 1);
    tree.create_node("W0/a", false, 0);  // a leaf named "a" is no set to walk through
    // A lookup that fails along the way only returns null and reports nothing.
    EXPECT_EQ(tree.find_node("W0/a/b", false), nullptr);
    EXPECT_TRUE(errors.reports.empty());

    // walk_to_parent and create_node each report one error naming the component that is not a set,
    // with the stop flag, and the failed create adds no child under W0.
    EXPECT_EQ(tree.walk_to_parent("W0/a/b"), nullptr);
    EXPECT_EQ(tree.create_node("W0/a/b/c", false, 0), nullptr);
    ASSERT_EQ(errors.reports.size(), 2u);
    for (const auto& r : errors.reports) {
        EXPECT_EQ(r.code, 100230);
        EXPECT_EQ(r.args, std::vector<ErrorArg>{std::string("a")});
        EXPECT_TRUE(r.stop);
    }
    EXPECT_EQ(tree.find_node("W0", true)->indexedChildren(), 1u);
}

TEST_F(ObjectTreeTest, EmptyNamesAndTopLevel) {
    ObjectNode* unnamed = tree.create_node("", false, 0);  // the thread tree's unnamed root thread
    ObjectNode* system = tree.create_node("SYSTEM", false, 0);
    EXPECT_EQ(tree.find_node("", false), unnamed);
    EXPECT_EQ(tree.find_node("SYSTEM", false), system);
    // Both top-level nodes share order 0, so they are listed in creation order.
    EXPECT_EQ(childNames(tree.root()), (std::vector<std::string>{"", "SYSTEM"}));
}

// Siblings are listed by ascending order from first to last, with ties kept in creation order.
TEST_F(ObjectTreeTest, SiblingOrder) {
    ObjectNode& root = tree.root();
    tree.create_node("a", false, 5);
    tree.create_node("b", false, 5);  // equal orders keep creation order
    tree.create_node("c", false, 1);  // a lower order goes behind
    tree.create_node("d", false, 9);
    tree.create_node("e", false, 5);
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"c", "a", "b", "e", "d"}));

    // set_order re-inserts the node even when the value is unchanged, so a moves after b and e.
    tree.set_order(*tree.find_node("a", false), 5);  // re-sorted after its equals
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"c", "b", "e", "a", "d"}));
    tree.set_order(*tree.find_node("d", false), -3);
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"d", "c", "b", "e", "a"}));
    // swap_order exchanges the two order values (d takes 1, c takes -3) and repositions both nodes
    // to match.
    tree.swap_order(*tree.find_node("d", false), *tree.find_node("c", false));
    EXPECT_EQ(tree.find_node("d", false)->order(), 1);
    EXPECT_EQ(tree.find_node("c", false)->order(), -3);
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"c", "d", "b", "e", "a"}));

    // Backward links agree with forward ones.
    std::vector<std::string> backwards;
    for (ObjectNode* n = root.lastChild(); n; n = n->previousSibling()) backwards.push_back(n->name());
    EXPECT_EQ(backwards, (std::vector<std::string>{"a", "e", "b", "d", "c"}));
}

// Positions count from 1; any value at or below 1 gives the first child, and any value past the
// count gives null.
TEST_F(ObjectTreeTest, ChildAtIsOneBased) {
    ObjectNode& root = tree.root();
    // An empty list has no first child, so even position 1 gives null.
    EXPECT_EQ(ObjectTree::child_at(root, 1), nullptr);
    tree.create_node("a", false, 1);
    tree.create_node("b", false, 2);
    tree.create_node("c", false, 3);
    const std::vector<std::pair<std::int64_t, const char*>> cases = {
        {INT64_MIN, "a"}, {-1, "a"}, {0, "a"},     {1, "a"},
        {2, "b"},         {3, "c"},  {4, nullptr}, {INT64_MAX, nullptr}};
    for (const auto& [n, name] : cases) {
        ObjectNode* child = ObjectTree::child_at(root, n);
        if (name)
            EXPECT_EQ(child ? child->name() : "", name) << n;
        else
            EXPECT_EQ(child, nullptr) << n;
    }
    tree.set_order(*tree.find_node("a", false), 10);  // positions follow the list after a change
    // After a moves to order 10 the list reads b, c, a, so position 3 is a.
    EXPECT_EQ(ObjectTree::child_at(root, 3)->name(), "a");
}

TEST_F(ObjectTreeTest, DuplicateNamesAreFoundNewestFirst) {
    ObjectNode* first = tree.create_node("x", false, 0);
    ObjectNode* second = tree.create_node("x", false, 0);
    // The newest of the duplicates shadows the older until it is removed.
    EXPECT_EQ(tree.find_node("x", false), second);
    tree.remove_node(*second);
    EXPECT_EQ(tree.find_node("x", false), first);
}

// Sets and leaves count together toward kMaxChildren: every seventh name, starting with n0, is
// made a set.
TEST_F(ObjectTreeTest, ParentHoldsAtMost4096Children) {
    ObjectNode* set = tree.create_node("S", true, 0);
    for (std::size_t i = 0; i < kMaxChildren; ++i)
        ASSERT_NE(tree.create_node(numbered("S/n", i), i % 7 == 0, 0), nullptr) << i;
    EXPECT_TRUE(errors.reports.empty());

    // Once full, both a leaf and a set are refused, each with error 100010, and nothing is added
    // to the index or the list.
    EXPECT_EQ(tree.create_node("S/one_more", false, 0), nullptr);
    EXPECT_EQ(tree.create_node("S/one_more", true, 0), nullptr);
    ASSERT_EQ(errors.codes(), (std::vector<int>{100010, 100010}));
    EXPECT_TRUE(errors.reports[0].stop);
    EXPECT_EQ(set->indexedChildren(), kMaxChildren);
    EXPECT_EQ(set->listedChildren(), kMaxChildren);
    EXPECT_EQ(tree.find_node("S/one_more", false), nullptr);
    for (std::size_t i = 0; i < kMaxChildren; i += 97)
        EXPECT_NE(tree.find_node(numbered("S/n", i), i % 7 == 0), nullptr) << i;

    // Removing one makes room for one.
    tree.remove_node(*tree.find_node("S/n1", false));
    // The removed node stops counting at once, before free_removed is called.
    EXPECT_NE(tree.create_node("S/one_more", false, 0), nullptr);
}

// Random creation and removal against a simple model: for every name, its live leaves, newest first.
TEST_F(ObjectTreeTest, IndexAgreesWithModel) {
    std::mt19937 random(12345);
    // Holds each name's live nodes newest first, the same rule find_node follows for duplicates;
    // the fixed seed keeps runs repeatable.
    std::map<std::string, std::vector<ObjectNode*>> model;
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back(numbered("L", i));
    tree.create_node("W", true, 0);
    for (int step = 0; step < 5000; ++step) {
        const std::string& name = names[random() % names.size()];
        std::string path = "W/";
        path += name;
        std::vector<ObjectNode*>& live = model[name];
        // About two steps in three create a node, and a name with no live node always creates one,
        // so a removal always has a target.
        if (random() % 3 != 0 || live.empty()) {
            ObjectNode* node = tree.create_node(path, false, static_cast<std::int64_t>(random() % 10));
            // If the set ever fills, a refused create is checked against the child count and the
            // step is skipped.
            if (!node) {
                ASSERT_EQ(tree.find_node("W", true)->indexedChildren(), kMaxChildren);
                continue;
            }
            // New nodes go to the front, as the newest.
            live.insert(live.begin(), node);
        } else {
            std::size_t which = random() % live.size();
            tree.remove_node(*live[which]);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(which));
        }
        ObjectNode* found = tree.find_node(path, false);
        ASSERT_EQ(found, live.empty() ? nullptr : live.front()) << step;
        // Freeing every 500 steps mixes freeing with the creations and removals that follow.
        if (step % 500 == 0) tree.free_removed();
    }
    std::size_t total = 0;
    for (const auto& [name, live] : model) total += live.size();
    // Every node still live in the model must be both indexed and listed under W.
    EXPECT_EQ(tree.find_node("W", true)->indexedChildren(), total);
    EXPECT_EQ(tree.find_node("W", true)->listedChildren(), total);
}

TEST_F(ObjectTreeTest, RemovedNodesLiveUntilFreed) {
    int freed = 0;
    tree.create_node("G", true, 0);
    ObjectNode* inner = tree.create_node("G/inner", true, 0);
    ObjectNode* leaf = tree.create_node("G/inner/leaf", false, 0);
    leaf->setPayload(std::make_unique<CountingPayload>(freed));
    inner->setPayload(std::make_unique<CountingPayload>(freed));

    ObjectNode* group = tree.find_node("G", true);
    // Removing a set marks its whole subtree removed and drops it from lookups and from the root's
    // list, but the payloads stay alive and readable until free_removed.
    tree.remove_node(*group);
    EXPECT_TRUE(group->removed());
    EXPECT_TRUE(inner->removed());
    EXPECT_TRUE(leaf->removed());
    EXPECT_EQ(tree.find_node("G", true), nullptr);
    EXPECT_EQ(tree.find_node("G/inner/leaf", false), nullptr);
    EXPECT_EQ(tree.root().listedChildren(), 0u);
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(leaf->payloadAs<CountingPayload>()->freed, 0);  // still readable

    // Neither a repeated removal nor removing the root adds a pending entry; the removed subtree
    // stays one entry.
    tree.remove_node(*group);  // a second removal does nothing
    tree.remove_node(tree.root());
    EXPECT_EQ(tree.removedPending(), 1u);
    // Freeing that single entry destroys both payloads, those of inner and leaf.
    EXPECT_EQ(tree.free_removed(), 1u);
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(tree.removedPending(), 0u);
}

// A walk over the sibling list whose visits remove the node they stand on and the one after it.
TEST_F(ObjectTreeTest, RemovalDuringListWalk) {
    for (int i = 0; i < 6; ++i) tree.create_node(numbered("t", i), false, i);
    std::vector<std::string> visited;
    // A removed node keeps its forward link, so the walk steps off t1 onto the removed t2, which
    // the check below skips.
    for (ObjectNode* n = tree.root().firstChild(); n; n = n->nextSibling()) {
        if (n->removed()) continue;
        visited.push_back(n->name());
        if (n->name() == "t1") {
            tree.remove_node(*n);                 // ends itself
            tree.remove_node(*n->nextSibling());  // and the sibling after it
        }
        if (n->name() == "t4") tree.remove_node(*tree.find_node("t3", false));  // one already passed
    }
    // t2 never appears, and t3 was visited before t4 removed it.
    EXPECT_EQ(visited, (std::vector<std::string>{"t0", "t1", "t3", "t4", "t5"}));
    // Removed nodes leave the list at once, so freeing them afterwards leaves the list unchanged.
    EXPECT_EQ(childNames(tree.root()), (std::vector<std::string>{"t0", "t4", "t5"}));
    tree.free_removed();
    EXPECT_EQ(childNames(tree.root()), (std::vector<std::string>{"t0", "t4", "t5"}));
}

// The thread walk: positions from the starting count down to 1, each fetched anew with child_at.
TEST_F(ObjectTreeTest, RemovalDuringPositionalWalk) {
    for (int i = 1; i <= 5; ++i) tree.create_node(numbered("t", i), false, i);
    std::vector<std::string> visited;
    std::size_t count = tree.root().listedChildren();
    // count is read once, so the walk does not follow removals; the unsigned loop stops once pos
    // reaches 0.
    for (std::size_t pos = count; pos >= 1; --pos) {
        ObjectNode* n = ObjectTree::child_at(tree.root(), static_cast<std::int64_t>(pos));
        // A position past the shrunken list gives null and is skipped.
        if (!n) continue;
        visited.push_back(n->name());
        if (ObjectNode* t2 = tree.find_node("t2", false); t2 && n->name() == "t4")
            tree.remove_node(*t2);                    // a sibling before it ends
        if (n->name() == "t3") tree.remove_node(*n);  // ends itself while running
    }
    // After t2 goes, position 3 holds t4 again, which therefore runs a second time in the pass.
    EXPECT_EQ(visited, (std::vector<std::string>{"t5", "t4", "t4", "t3", "t1"}));
    tree.free_removed();
    // t2 and t3 are gone, leaving t1, t4 and t5.
    EXPECT_EQ(childNames(tree.root()), (std::vector<std::string>{"t1", "t4", "t5"}));
}

// insert_child and unlink_child act only on nodes the given parent indexes and that are not
// removed.
TEST_F(ObjectTreeTest, ListMaintenanceIgnoresForeignAndRemovedNodes) {
    ObjectNode* a = tree.create_node("A", true, 0);
    ObjectNode* b = tree.create_node("B", true, 0);
    ObjectNode* x = tree.create_node("A/x", false, 0);
    ObjectTree::insert_child(*b, *x, 0);  // x belongs to A's index: not moved
    EXPECT_EQ(b->listedChildren(), 0u);
    ObjectTree::insert_child(*a, *x, 7);  // already listed: re-sorted, not listed twice
    EXPECT_EQ(a->listedChildren(), 1u);
    EXPECT_EQ(x->order(), 7);

    // unlink_child takes x off the sibling list only; lookup by path still finds it, and a second
    // unlink changes nothing.
    ObjectTree::unlink_child(*a, *x);
    EXPECT_EQ(a->listedChildren(), 0u);
    EXPECT_EQ(tree.find_node("A/x", false), x);  // still indexed
    ObjectTree::unlink_child(*a, *x);
    EXPECT_EQ(a->listedChildren(), 0u);
    // Listed again, so the removal below starts from a listed node.
    ObjectTree::insert_child(*a, *x, 1);

    tree.remove_node(*x);
    // After removal, neither insert_child nor set_order puts x back into A's list.
    ObjectTree::insert_child(*a, *x, 1);
    tree.set_order(*x, 3);
    EXPECT_EQ(a->listedChildren(), 0u);
    EXPECT_EQ(a->firstChild(), nullptr);
}

}  // namespace
}  // namespace qalen
