/*
 * Opens an SDL audio device that asks for 32-bit floats in the engine's rate and channel count.
 * SDL's audio thread then calls callback, which clears each buffer and hands it to the stored mix
 * function. The audio subsystem is started on the first open and shut down in the destructor.
 */
#include "platform/sdl/sdl_audio.hpp"

#include <cstdio>
#include <cstring>

namespace qalen::platform {

SdlAudio::~SdlAudio() {
    // The device must be closed before the subsystem quits, so that the callback has stopped.
    close();
    if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open(const AudioFormat& format, MixCallback mix) {
    // Opening again first closes any device that is already open, so the new format and mix
    // replace the old ones.
    close();
    if (format.sampleRate <= 0 || format.channels <= 0 || format.channels > 8 || !mix) return false;
    if (!subsystemStarted_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "qalen: no sound (SDL audio: %s)\n", SDL_GetError());
            return false;
        }
        subsystemStarted_ = true;
    }
    // The callback reads mix_ and format_, so both are set before the device can start.
    mix_ = std::move(mix);
    format_ = format;
    SDL_AudioSpec wanted{};
    wanted.freq = format.sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(format.channels);
    // 1024 sample frames are asked for in each buffer that the callback fills.
    wanted.samples = 1024;
    wanted.callback = &SdlAudio::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to the device's own rate and sample format, so the mix always sees
    // the asked format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "qalen: no sound device (SDL audio: %s)\n", SDL_GetError());
        mix_ = nullptr;
        return false;
    }
    // The device opens paused, and unpausing it here starts the callbacks.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // returns once the callback is no longer running
    device_ = 0;
    // Clearing mix_ is safe only here, after the device has closed, because the callback no longer
    // runs.
    mix_ = nullptr;
}

void SdlAudio::pause(bool paused) {
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudio::callback(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    const int frameBytes = audio->format_.channels * static_cast<int>(sizeof(float));
    // Each buffer starts as silence, so a mix that adds into it, or writes nothing, stays correct.
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    // The byte count becomes frames: for example, 8192 bytes in stereo floats (8 bytes a frame)
    // give 1024 frames.
    audio->mix_(reinterpret_cast<float*>(stream), bytes / frameBytes);
}

}  // namespace qalen::platform
