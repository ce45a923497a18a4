// One pass over the script-thread tree.
//
// The children of a node are visited from the last in sibling order (highest order key) to the first, by
// position: the count is taken when the walk of the node starts, and each position is fetched anew. A thread
// that ends an earlier sibling therefore shifts the later ones down, so the next position holds the thread
// that has just run and it runs a second time in the pass; a thread created during the pass may make a
// sibling run twice or not at all; positions beyond the starting count wait for the next pass. Games may rely
// on this, so it is kept.
//
// For each child: in a rerun pass that starts at a key, children with a higher key are skipped until the
// first one whose key is not higher; a child runs only when both its enable bytes are set (a group's own
// bytes switch its whole subtree; a group passing the test is walked in place); the running thread is stamped
// with the pass, a pending message reset is done, its frame wait is counted down and its time wait checked,
// and unless it still waits or the engine is stopping, it runs.
#pragma once

namespace qalen {

class ObjectNode;
class ScriptMachine;

// Walks `node`'s children. Non-zero when the engine must close.
int runThreadTree(ScriptMachine& m, ObjectNode& node);

enum class [[nodiscard]] PassOutcome{Continue, EngineMustClose};

// One whole pass as the frame cycle runs it: the pause-state update, the walk from the tree root, then the
// threads ended during the pass are freed.
PassOutcome runThreadPass(ScriptMachine& m);

}  // namespace qalen
