#include "script/script_thread.hpp"

namespace qalen {

ScriptThread::ScriptThread() {
    calls_.resize(kMaxFrameDepth);
    calls_[0] = std::make_unique<CallFrame>();
}

CallFrame& ScriptThread::callFrame(int depth) {
    auto& slot = calls_[static_cast<std::size_t>(depth)];
    if (!slot) slot = std::make_unique<CallFrame>();
    return *slot;
}

}  // namespace qalen
