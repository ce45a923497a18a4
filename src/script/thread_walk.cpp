/*
 * Runs one pass over the thread tree. runThreadTree visits children from last to first, recurses
 * into set nodes and runs each ready thread. runThreadPass then clears the current-thread pointers
 * and frees removed nodes.
 */
#include "script/thread_walk.hpp"

#include "script/dispatch.hpp"
#include "script/script_machine.hpp"

namespace qalen {

int runThreadTree(ScriptMachine& m, ObjectNode& node) {
    const auto count = static_cast<std::int64_t>(node.listedChildren());
    for (std::int64_t position = count; position >= 1; --position) {
        ObjectNode* child = ObjectTree::child_at(node, position);
        if (!child) continue;

        // While a rerun key is pending, children ordered after the key are skipped; the first at
        // or before it clears the key.
        if (m.rerunKeyPending && !m.host.rerunRequested()) {
            if (child->order() > m.rerunKey) continue;
            m.rerunKeyPending = false;
        }

        ScriptThread* thread = threadOf(*child);
        // A disabled thread skips its whole subtree, since this check comes before the recursion.
        if (thread && !thread->enabled()) continue;
        if (child->isSet()) {
            runThreadTree(m, *child);
            continue;
        }
        if (!thread) continue;

        m.currentThreadNode = child;
        m.currentThread = thread;
        thread->passStamp = m.host.threadPassCount();
        if (thread->resetPending) {
            thread->resetPending = false;
            m.host.emptyMessage();
        }

        // A wait of 1 frame is counted down here, and the thread runs in this same pass.
        if (thread->waitFrames != 0) --thread->waitFrames;
        if (thread->waitUntil != 0 && m.host.milliseconds() >= thread->waitUntil) thread->waitUntil = 0;
        if (thread->waitFrames != 0 || thread->waitUntil != 0) continue;

        thread->lastResult = 0;
        if (m.host.quitting()) continue;
        runThreadInstructions(m, *child, *thread);
    }
    return m.host.quitting() ? 1 : 0;
}

PassOutcome runThreadPass(ScriptMachine& m) {
    m.host.updatePauseState();
    const int result = runThreadTree(m, m.threads.root());
    m.currentThreadNode = nullptr;
    m.currentThread = nullptr;
    m.currentInstructionRecord = nullptr;
    m.threads.free_removed();
    return result != 0 ? PassOutcome::EngineMustClose : PassOutcome::Continue;
}

}  // namespace qalen
