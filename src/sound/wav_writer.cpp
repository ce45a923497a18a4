/*
 * Encodes interleaved float samples as a 16-bit PCM WAV with a 44-byte header and keeps only whole
 * frames.
 */
#include "sound/wav_writer.hpp"

#include <algorithm>
#include <cmath>

namespace qalen::sound {

Bytes encodeWav16(std::span<const float> samples, std::uint16_t channels, std::uint32_t rate) {
    // A RIFF size is 32 bits: longer recordings are cut at the last whole frame that fits.
    constexpr std::uint64_t kMaxData = 0xFFFFFFFFull - 36;
    const std::uint64_t frameBytes = std::uint64_t{channels} * 2;
    std::uint64_t frames = channels ? samples.size() / channels : 0;
    // Caps the data so that 36 + dataBytes fits the 32-bit RIFF size. With 0 channels, frames is 0
    // and only the header is written.
    frames = std::min(frames, kMaxData / std::max<std::uint64_t>(frameBytes, 1));
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * frameBytes);
    ByteWriter w;
    w.text("RIFF").u32(36 + dataBytes).text("WAVE");
    w.text("fmt ").u32(16).u16(1).u16(channels).u32(rate).u32(rate * static_cast<std::uint32_t>(frameBytes));
    w.u16(static_cast<std::uint16_t>(frameBytes)).u16(16);
    w.text("data").u32(dataBytes);
    w.buffer().reserve(w.size() + dataBytes);
    // Samples after the last whole frame are dropped: 5 samples in stereo write 4.
    for (std::uint64_t i = 0; i < frames * channels; ++i) {
        const float clipped = std::clamp(samples[i], -1.0f, 1.0f);
        // Example: 1.0 gives 32767, -1.0 gives -32767, and 3.0 is clipped first, so it also gives
        // 32767.
        w.i16(static_cast<std::int16_t>(std::lround(clipped * 32767.0f)));
    }
    return w.take();
}

}  // namespace qalen::sound
