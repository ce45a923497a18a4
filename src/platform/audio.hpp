// The mixed sound output. Thread-safe: the mix callback is called from the audio thread (or, headless, from
// the clock's tickers) and must only take the mixer's own short lock.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace qalen::platform {

struct AudioFormat {
    int sampleRate = 44100;
    int channels = 2;  // interleaved signed 16-bit samples
};

class Audio {
  public:
    virtual ~Audio() = default;
    // Fills `frames` frames of interleaved samples.
    using MixCallback = std::function<void(std::int16_t* out, int frames)>;
    // False when there is no device; the caller then keeps time with a null sink.
    virtual bool open(const AudioFormat& format, MixCallback mix) = 0;
    virtual void close() = 0;
    virtual void pause(bool paused) = 0;
    virtual bool isOpen() const = 0;
    virtual AudioFormat format() const = 0;
};

}  // namespace qalen::platform
