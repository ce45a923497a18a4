// What the sound subsystem needs of the engine: the lock the sound tick shares with the script side, time,
// the focus state, the data files, messages and the end of the run. The engine implements it over its own
// state; tests give a small fake.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/byte_reader.hpp"
#include "platform/audio.hpp"
#include "platform/clock.hpp"
#include "sound/channel_state_types.hpp"

namespace qalen::sound {

struct ResolvedSound {
    int status = 1;                          // 0 found, 1 not found, -1 a lookup error (already reported)
    std::string name;                        // the name found, extension completed (engine text)
    SoundFormat format = SoundFormat::None;  // None: the file is neither WAV nor Ogg
};

class SoundHost {
  public:
    virtual ~SoundHost() = default;

    virtual std::recursive_mutex& engineLock() = 0;
    virtual platform::Clock& clock() = 0;
    // The output device; null when the platform has none.
    virtual platform::Audio* audio() = 0;

    // Focus: the engine is suspended (a modal close confirmation), the main window is active, the game runs
    // on when the window is not active.
    virtual bool engineSuspended() = 0;
    virtual bool mainWindowActive() = 0;
    virtual bool runInBackground() = 0;

    // True once the engine is ending or the run's wait budget is spent: waits give up.
    virtual bool stopWaiting() = 0;
    // Ends the engine after a sound-thread error.
    virtual void requestQuit() = 0;
    // A direct message box (UTF-8 caption and text). Called without the engine lock held.
    virtual void showMessage(const std::string& caption, const std::string& text) = 0;

    // A script's sound name resolved as the data-file lookup does (extension completion in the configured
    // order).
    virtual ResolvedSound resolveSound(std::string_view requested) = 0;
    // The whole file of an exact data-file name; empty when it is missing or unreadable (a reader's failure
    // is reported by the lookup).
    virtual std::optional<Bytes> loadSoundFile(std::string_view name) = 0;
};

}  // namespace qalen::sound
