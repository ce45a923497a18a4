/*
 * Implements the ring. push copies an entry into the slot at the write index and advances that
 * index. process hands entries from the read index to the handler and moves past an entry only
 * when it is done or skipped. forgetNodes empties the node of waiting entries so process skips
 * them. Tickets count pushes and handled compares them with the count of entries moved past, so a
 * ticket counts as handled once the read index has passed its entry.
 */
#include "sound/sound_queue.hpp"

#include <algorithm>
#include <cstring>

namespace qalen::sound {

std::int64_t SoundQueue::push(ObjectNode* node, SoundOp op, std::int32_t value, std::string_view name) {
    // One slot always stays unused so that a full ring and an empty ring differ, which leaves 1023
    // usable slots.
    if (full()) return -1;
    QueuedOp& entry = entries_[write_];
    entry.node = node;
    entry.op = op;
    entry.value = value;
    // At most 260 bytes are kept, so there is always room for the terminator written below.
    entry.nameLength = static_cast<std::uint16_t>(std::min(name.size(), kQueueNameBytes - 1));
    if (entry.nameLength != 0) std::memcpy(entry.name.data(), name.data(), entry.nameLength);
    entry.name[entry.nameLength] = '\0';
    write_ = (write_ + 1) % kQueueEntries;
    // Tickets start at 0 and follow push order, so the ticket's position matches the handled
    // count.
    return pushedCount_++;
}

int SoundQueue::process(const Handler& handler) {
    while (!empty()) {
        const QueuedOp& entry = entries_[read_];
        if (entry.node != nullptr) {
            const int result = handler(entry);
            // Returning on 0 or on an error leaves read_ unchanged, so the same entry is handed to
            // the handler again on the next call.
            if (result < 0) return result;
            if (result == 0) return 0;
        }
        // Skipped entries also advance the handled count, so a caller waiting on a forgotten entry
        // still returns.
        read_ = (read_ + 1) % kQueueEntries;
        ++handledCount_;
    }
    return 0;
}

void SoundQueue::forgetNodes(const std::function<bool(const ObjectNode*)>& isGone) {
    // Only the waiting entries are visited, from read_ up to write_ with wrap-around.
    for (std::size_t i = read_; i != write_; i = (i + 1) % kQueueEntries)
        if (entries_[i].node != nullptr && isGone(entries_[i].node)) entries_[i].node = nullptr;
}

}  // namespace qalen::sound
