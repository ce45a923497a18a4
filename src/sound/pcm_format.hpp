// The PCM layout of a sound buffer: interleaved little-endian samples, 8-bit unsigned or 16-bit signed, one
// or two channels.
#pragma once

#include <cstdint>

namespace qalen::sound {

// The sample-rate range a secondary buffer accepts, also the range of its playback frequency.
inline constexpr std::uint32_t kMinBufferRate = 100;
inline constexpr std::uint32_t kMaxBufferRate = 200000;

struct PcmFormat {
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint16_t bitsPerSample = 0;

    std::uint32_t blockAlign() const { return std::uint32_t{channels} * (bitsPerSample / 8u); }
    std::uint32_t bytesPerSecond() const { return samplesPerSecond * blockAlign(); }
    bool operator==(const PcmFormat&) const = default;
};

// True for the formats a sound buffer can play: 1 or 2 channels, 8 or 16 bits, a rate within the buffer
// range.
inline bool isPlayableFormat(const PcmFormat& f) {
    return (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
           f.samplesPerSecond >= kMinBufferRate && f.samplesPerSecond <= kMaxBufferRate;
}

}  // namespace qalen::sound
