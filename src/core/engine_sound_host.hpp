// What the sound subsystem needs of the engine, given from the engine's own state.
#pragma once

#include "sound/sound_host.hpp"

namespace qalen {

class Engine;

class EngineSoundHost final : public sound::SoundHost {
  public:
    explicit EngineSoundHost(Engine& engine) : engine_(engine) {}

    std::recursive_mutex& engineLock() override;
    platform::Clock& clock() override;
    platform::Audio* audio() override;
    bool engineSuspended() override;
    bool mainWindowActive() override;
    bool runInBackground() override;
    bool stopWaiting() override;
    void requestQuit() override;
    void showMessage(const std::string& caption, const std::string& text) override;
    sound::ResolvedSound resolveSound(std::string_view requested) override;
    std::optional<Bytes> loadSoundFile(std::string_view name) override;

  private:
    Engine& engine_;
};

}  // namespace qalen
