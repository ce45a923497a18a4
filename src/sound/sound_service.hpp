// The sound subsystem: the sound tree (root "S0"), the output, the sound tick and the sound command queue.
//
// Built from the error reporter the tree reports through; the engine owns it. The output is not built yet:
// sound reports itself unavailable, which the start-up treats like a machine without a sound device.
#pragma once

#include "base/error_report.hpp"
#include "objects/object_tree.hpp"

namespace qalen::sound {

class SoundService {
  public:
    explicit SoundService(ErrorReporter& errors) : tree_(errors) {}
    SoundService(const SoundService&) = delete;
    SoundService& operator=(const SoundService&) = delete;

    // The sound tree; its root "S0" is made at start-up.
    ObjectTree& tree() { return tree_; }

    // Opens the sound output. True when sound is on afterwards.
    bool initSound() { return false; }
    // Starts the periodic sound tick and creates the sound root's command object. False on failure.
    bool startSoundThread() { return true; }
    // Stops the sound tick (waiting for it to finish) and releases the output.
    void shutdown() {}

  private:
    ObjectTree tree_;
};

}  // namespace qalen::sound
