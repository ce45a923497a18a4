// Start-up and shutdown steps of the sound subsystem, as the engine's start-up order calls them.
//
// The sound subsystem is not built yet: these do nothing and report sound as unavailable, which the start-up
// treats like a machine without a sound device.
#pragma once

namespace qalen {
class Engine;
}

namespace qalen::sound {

// Opens the sound output. True when sound is on afterwards.
bool initSound(Engine& engine);
// Starts the periodic sound tick and creates the sound root's command object. False on failure.
bool startSoundThread(Engine& engine);
// Stops the sound tick (waiting for it to finish) and releases the output.
void shutdownSound(Engine& engine);

}  // namespace qalen::sound
