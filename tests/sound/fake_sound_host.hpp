// The sound subsystem's host for tests and benchmarks: a virtual clock, files in memory, the focus and the
// end of the run under the caller's control, and the mixed output captured as virtual time passes.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/headless/captured_audio.hpp"
#include "platform/headless/virtual_clock.hpp"
#include "sound/sound_host.hpp"

namespace qalen::sound::test {

class FakeSoundHost : public SoundHost {
  public:
    std::recursive_mutex& engineLock() override { return lock; }
    platform::Clock& clock() override { return virtualClock; }
    // audio() returns null when deviceAvailable is false, which is how a test runs the engine with
    // no output device.
    platform::Audio* audio() override { return deviceAvailable ? &captured : nullptr; }
    bool engineSuspended() override { return suspended; }
    bool mainWindowActive() override { return active; }
    bool runInBackground() override { return background; }
    // The virtual clock starts at 10000 ms, so the default waitLimitMs allows 600000 ms of virtual
    // time before waits give up, unless quit is set first.
    bool stopWaiting() override { return quit || virtualClock.nowMs() > waitLimitMs; }
    void requestQuit() override { quit = true; }
    void showMessage(const std::string& caption, const std::string& text) override {
        // Caption and text are joined with "|" into one string so a test can check a whole message
        // with one comparison.
        messages.push_back(caption + "|" + text);
    }
    ResolvedSound resolveSound(std::string_view requested) override {
        ResolvedSound r;
        // The requested name is tried as given, then with ".ogg", then with ".wav", and the first
        // one present in files wins; so "music" finds "music.wav" only when neither "music" nor
        // "music.ogg" exists.
        for (const char* ext : {"", ".ogg", ".wav"}) {
            const std::string name = std::string(requested) + ext;
            if (files.count(name)) {
                r.status = 0;
                r.name = name;
                // A name that matched without an added or existing ".ogg"/".wav" ending gets
                // SoundFormat::None.
                r.format = name.ends_with(".ogg")   ? SoundFormat::Ogg
                           : name.ends_with(".wav") ? SoundFormat::Wav
                                                    : SoundFormat::None;
                return r;
            }
        }
        // When nothing matches, status keeps the ResolvedSound default and the name echoes the
        // request.
        r.name = std::string(requested);
        return r;
    }
    std::optional<Bytes> loadSoundFile(std::string_view name) override {
        // loads counts every call, misses included, so tests can see how often the engine reads
        // files.
        ++loads;
        auto it = files.find(std::string(name));
        if (it == files.end()) return std::nullopt;
        return it->second;
    }

    platform::VirtualClock virtualClock{10000};
    // Members are built in declaration order, so virtualClock already exists when captured is
    // constructed with it.
    platform::CapturedAudio captured{virtualClock};
    std::recursive_mutex lock;
    std::map<std::string, Bytes> files;
    bool deviceAvailable = true;
    bool suspended = false, active = true, background = true, quit = false;
    std::uint64_t waitLimitMs = 10000 + 600000;
    std::vector<std::string> messages;
    int loads = 0;
};

}  // namespace qalen::sound::test
