// Sound output through an SDL2 audio device: SDL's audio thread pulls the engine's mix callback.
#pragma once

#include <SDL.h>

#include "platform/audio.hpp"

namespace qalen::platform {

class SdlAudio final : public Audio {
  public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // False (with a line on stderr saying why) when there is no usable device.
    bool open(const AudioFormat& format, MixCallback mix) override;
    void close() override;
    void pause(bool paused) override;
    bool isOpen() const override { return device_ != 0; }
    AudioFormat format() const override { return format_; }

  private:
    static void callback(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    bool subsystemStarted_ = false;
    AudioFormat format_;
    MixCallback mix_;
};

}  // namespace qalen::platform
