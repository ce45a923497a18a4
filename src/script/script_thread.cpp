/*
 * Sizes the call-frame table to 64 slots and creates only frame 0.
 */
#include "script/script_thread.hpp"

namespace qalen {

ScriptThread::ScriptThread() {
    calls_.resize(kMaxFrameDepth);
    calls_[0] = std::make_unique<CallFrame>();
}

}  // namespace qalen
