// A WAV file as a source of PCM bytes for a channel's stream: PCM files are played from the file bytes
// without a copy, every other WAV codec is converted to 16-bit PCM once and the source owns the result.
#pragma once

#include <cstdint>

#include "base/byte_reader.hpp"
#include "sound/pcm_format.hpp"
#include "sound/sound_error.hpp"

namespace qalen::sound {

// How a source's samples come to the buffer (the value scripts read): 0 PCM from the file, 1 Ogg Vorbis
// decoded on demand, 2 converted to PCM when prepared.
enum class SoundEncoding : std::uint8_t { FilePcm = 0, OggVorbis = 1, ConvertedPcm = 2 };

class WavSource {
  public:
    WavSource() = default;
    WavSource(WavSource&&) noexcept = default;
    WavSource& operator=(WavSource&&) noexcept = default;
    WavSource(const WavSource&) = delete;
    WavSource& operator=(const WavSource&) = delete;

    const PcmFormat& format() const { return format_; }
    SoundEncoding encoding() const { return encoding_; }
    // The PCM samples, whole frames only. For a file PCM source they point into the file bytes, which must
    // outlive the source.
    ByteSpan pcm() const { return pcm_; }
    // The sound's length in whole milliseconds.
    std::int64_t durationMs() const { return durationMs_; }

    // Moves to a time: whole frames, at most the start of the last frame (0 for an empty sound). Returns the
    // byte position.
    std::int64_t seekMs(std::int64_t ms);
    std::int64_t position() const { return position_; }
    void setPosition(std::int64_t bytePosition);
    // Copies up to `maxBytes` from the position on and advances; 0 at the end of the sound.
    std::size_t read(std::uint8_t* destination, std::size_t maxBytes);

    // A source over PCM samples inside file bytes (whole frames are kept) and the length the file gives.
    static WavSource overFile(const PcmFormat& format, ByteSpan pcm, std::int64_t durationMs);
    // A source that owns converted samples.
    static WavSource owning(const PcmFormat& format, Bytes pcm);

  private:
    PcmFormat format_;
    SoundEncoding encoding_ = SoundEncoding::FilePcm;
    Bytes converted_;
    ByteSpan pcm_;
    std::int64_t durationMs_ = 0;
    std::int64_t position_ = 0;
};

struct [[nodiscard]] WavPreparation {
    SoundError error = SoundError::None;
    WavSource source;
};

// Reads a WAV file: the RIFF errors of the reader, BufferCreation for a format no buffer can play (channels,
// bits, rate or block align out of range), and the conversion errors for non-PCM data.
WavPreparation prepareWav(ByteSpan file);

// A source over PCM that was converted earlier (a channel prepared again keeps its converted samples).
WavPreparation wavSourceFromPcm(const PcmFormat& format, Bytes pcm);

// The built-in stand-in sound: a 4044-byte WAV of half a second of 8-bit mono silence at 8000 Hz.
Bytes placeholderWav();

}  // namespace qalen::sound
