/*
 * Start-up steps that do nothing: initSound always reports sound as off, and startSoundThread
 * always succeeds.
 */
#include "sound/sound_lifecycle.hpp"

namespace qalen::sound {

bool initSound(Engine&) {
    return false;
}
bool startSoundThread(Engine&) {
    return true;
}
void shutdownSound(Engine&) {}

}  // namespace qalen::sound
