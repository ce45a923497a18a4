// The ring of operations from the script side to the sound tick.
//
// The script side fills entries under the engine lock; the tick works through them in order under the same
// lock. An entry whose handler asks to be tried again stays at the head and blocks the ring until a later
// tick. The ring holds 1023 entries (it is empty when both indices are equal); a full ring refuses a new
// entry rather than overwrite waiting ones, and the caller waits for room. Nothing is allocated after
// construction: names go into fixed slots.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "objects/object_tree.hpp"

namespace qalen::sound {

enum class SoundOp : std::uint8_t {
    Load = 1,
    Play = 2,
    Pause = 3,
    StopWithFade = 4,
    SetVolume = 5,
    SetFadeTarget = 6,
    SetFeederLoops = 7,
    SetEnd = 8,
    SetStart = 9,
    SetLoopStart = 10,
    SetPan = 11,
    SetFrequency = 12,
    None = 13,
    StopNow = 14,
};

inline constexpr std::size_t kQueueEntries = 1024;
// A data-file name is at most 260 bytes.
inline constexpr std::size_t kQueueNameBytes = 261;

struct QueuedOp {
    ObjectNode* node = nullptr;  // null: skipped (its node was deleted)
    SoundOp op = SoundOp::None;
    std::int32_t value = 0;
    std::array<char, kQueueNameBytes> name{};
    std::uint16_t nameLength = 0;

    std::string_view nameText() const { return {name.data(), nameLength}; }
};

class SoundQueue {
  public:
    // The handler of one entry: > 0 done, 0 try again next tick, < 0 an error that ends the engine.
    using Handler = std::function<int(const QueuedOp&)>;

    SoundQueue() : entries_(kQueueEntries) {}

    bool empty() const { return read_ == write_; }
    bool full() const { return (write_ + 1) % kQueueEntries == read_; }

    // Adds an entry and gives its ticket (for `handled`), or -1 when the ring is full. A name longer than a
    // slot is cut (data-file names never are).
    std::int64_t push(ObjectNode* node, SoundOp op, std::int32_t value, std::string_view name = {});
    // True once the entry with this ticket has been handled (or skipped).
    bool handled(std::int64_t ticket) const { return ticket < handledCount_; }

    // Works through the ring; returns the first negative handler result, else 0.
    int process(const Handler& handler);

    // Empties the node of every waiting entry for `node` or a node below it, so a deleted node is never
    // handed to a handler.
    void forgetNodes(const std::function<bool(const ObjectNode*)>& isGone);

  private:
    std::vector<QueuedOp> entries_;
    std::size_t read_ = 0;
    std::size_t write_ = 0;
    std::int64_t pushedCount_ = 0;
    std::int64_t handledCount_ = 0;
};

}  // namespace qalen::sound
