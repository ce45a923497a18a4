// The sound tick and the channel operations it carries out for the queue.
//
// `tick(now)` does one round of the sound thread's work under the engine lock: the focus pause, the queue,
// the fades, the positions and passes, the refills, each over the tree depth first in sibling order. The
// caller decides where it runs (its own thread in a window, the clock's tickers headless); the result is the
// same for the same sequence of calls.
#pragma once

#include <cstdint>

#include "objects/object_tree.hpp"
#include "sound/mixer.hpp"
#include "sound/sound_channel.hpp"
#include "sound/sound_host.hpp"
#include "sound/sound_queue.hpp"

namespace qalen::sound {

// The display order that marks the placeholder channel, which plays built-in silence instead of a file.
inline constexpr std::int64_t kPlaceholderOrder = 999999999;

class SoundSystem {
  public:
    SoundSystem(ObjectTree& tree, SoundQueue& queue, Mixer& mixer, SoundHost& host)
        : tree_(tree), queue_(queue), mixer_(mixer), host_(host) {}

    // One round of work; 0, or the negative internal code of the error that ends the sound thread. Call with
    // the engine lock held.
    int tick(std::uint32_t now);

    // The sound root "S0", or null before it exists.
    ObjectNode* root() const;
    bool focusPaused() const { return focusPaused_; }

    // The effective volume of a node: its own (0 unless audible) times its sets', each /256, up to the root.
    static int effectiveVolume(const ObjectNode& node);

    // Sets every playing channel to a near-silent volume and idle, then releases everything (the thread's
    // end).
    void releaseAll();

    // One queued operation (the queue's handler).
    int handle(const QueuedOp& entry, std::uint32_t now);

  private:
    void handleFocus(std::uint32_t now);
    int runFades(std::uint32_t now);
    int trackPositions();
    int refillBuffers();

    int opLoad(ObjectNode& node, std::string_view name);
    int opPlay(ObjectNode& node, std::int32_t fadeTime, std::uint32_t now);
    void opStopWithFade(SoundChannel& c, std::int32_t fadeTime, std::uint32_t now);
    int opPause(ObjectNode& node, bool pause, std::uint32_t now);

    void applyVolume(ObjectNode& node);
    void applyVolumeBelow(ObjectNode& set);
    void applyPan(SoundChannel& c);
    void applyFrequency(SoundChannel& c);
    void silence(SoundChannel& c);
    void stopChannel(SoundChannel& c);

    void pauseChannel(SoundChannel& c, std::uint32_t now);
    int resumeChannel(ObjectNode& node, std::uint32_t now);
    int pauseNode(ObjectNode& node, bool pause, std::uint32_t now);

    ObjectTree& tree_;
    SoundQueue& queue_;
    Mixer& mixer_;
    SoundHost& host_;
    bool focusPaused_ = false;
};

// Visits every node below `node` (not the node itself), depth first in sibling order, skipping removed ones;
// stops at the first negative result of `visit` and returns it, else 0.
template <class Visit>
int forEachBelow(ObjectNode& node, Visit&& visit) {
    for (ObjectNode* child = node.firstChild(); child; child = child->nextSibling()) {
        if (child->removed()) continue;
        if (const int r = visit(*child); r < 0) return r;
        if (const int r = forEachBelow(*child, visit); r < 0) return r;
    }
    return 0;
}

}  // namespace qalen::sound
