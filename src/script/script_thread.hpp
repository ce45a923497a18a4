// A script thread: one running script context, the payload of a node of the thread tree.
//
// A thread runs the instructions of the script it is bound to from its instruction index, and keeps three
// stacks of frames: conditional blocks, calls and counted loops, each at most 64 deep. Frames are created
// on demand and reused; a depth counts the frames in use.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/object_tree.hpp"
#include "script/call_values.hpp"

namespace qalen {

class ScriptImage;

inline constexpr int kMaxFrameDepth = 64;

struct BlockFrame {
    std::uint8_t savedLoopDepth = 0;
    std::uint32_t start = 0;  // the block-start instruction
    std::uint32_t end = 0;    // the block end
};

struct LoopFrame {
    std::uint8_t savedIfDepth = 0;
    std::uint32_t bodyStart = 0;  // first instruction of the body
    std::uint32_t end = 0;        // the loop-end instruction
    std::int64_t counter = 0;     // passes counted so far
    std::int64_t limit = 0;       // -1: unlimited
};

struct CallFrame {
    // Where the call made from this frame returns, and the caller's depths at the call.
    std::uint8_t savedIfDepth = 0;
    std::uint8_t savedLoopDepth = 0;
    std::uint32_t returnIndex = 0;
    std::uint16_t returnScript = 0;
    std::uint32_t line = 0;  // source line of the call
    CallValues parameters;   // received by the routine running in this frame
    CallValues returned;     // stored by the last return into this frame
};

class ScriptThread final : public NodePayload {
  public:
    ScriptThread();

    std::uint64_t passStamp = 0;
    bool isSystem = false;
    bool resetPending = false;
    std::uint32_t messageTag1 = 0;
    std::uint32_t messageTag2 = 0;
    std::uint8_t enabledA = 1;
    std::uint8_t enabledB = 1;
    std::uint32_t waitFrames = 0;
    std::uint64_t waitUntil = 0;  // deadline on the 64-bit millisecond clock, 0 = none
    std::uint32_t instructionIndex = 0;
    std::uint8_t lastResult = 0;

    // The bound script; null while the thread is bound to none (it then runs nothing).
    const ScriptImage* image = nullptr;
    std::uint16_t scriptNumber = 0;

    int ifDepth = 0;
    int callDepth = 0;
    int loopDepth = 0;
    std::array<BlockFrame, kMaxFrameDepth> blocks{};
    std::array<LoopFrame, kMaxFrameDepth> loops{};
    ThreadParameters threadParameters;

    bool enabled() const { return (enabledA & enabledB) != 0; }

    // Call frame `depth` (0..63: callers check), created on first use. Frame 0 exists from the start.
    CallFrame& callFrame(int depth) {
        std::unique_ptr<CallFrame>& slot = calls_[static_cast<std::size_t>(depth)];
        if (!slot) slot = std::make_unique<CallFrame>();
        return *slot;
    }
    // The frame of the routine now running (its parameters) and of its caller, if any.
    CallFrame& currentCallFrame() { return callFrame(callDepth); }
    // A call frame that exists already, or null.
    const CallFrame* existingCallFrame(int depth) const {
        return depth >= 0 && depth < kMaxFrameDepth ? calls_[static_cast<std::size_t>(depth)].get() : nullptr;
    }

  private:
    std::vector<std::unique_ptr<CallFrame>> calls_;
};

}  // namespace qalen
