// The mixed sound output. Thread-safe: the mix callback is called from the audio thread (or, headless, from
// the clock's tickers) and must only take the mixer's own short lock.
#pragma once

#include <functional>

namespace qalen::platform {

struct AudioFormat {
    int sampleRate = 48000;
    int channels = 2;  // interleaved 32-bit float samples, -1..1
};

class Audio {
  public:
    virtual ~Audio() = default;
    // Fills `frames` frames of interleaved samples (the buffer comes zeroed).
    using MixCallback = std::function<void(float* out, int frames)>;
    // False when there is no device; the caller then keeps time with a silent output. The device works in
    // its own format; the backend converts, so the mix always sees the asked one.
    virtual bool open(const AudioFormat& format, MixCallback mix) = 0;
    virtual void close() = 0;
    virtual void pause(bool paused) = 0;
    virtual bool isOpen() const = 0;
    virtual AudioFormat format() const = 0;
};

}  // namespace qalen::platform
