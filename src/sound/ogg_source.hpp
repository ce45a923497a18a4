// Ogg Vorbis sounds decoded on demand from the whole file held in memory.
//
// Nothing is decoded ahead and no decoder state is kept between fills: every fill opens the stream again from
// the bytes, seeks to the stored sample position, decodes and closes. Opening from memory costs no file
// access.
#pragma once

#include <cstdint>
#include <memory>

#include "base/byte_reader.hpp"
#include "sound/pcm_format.hpp"
#include "sound/sound_error.hpp"

namespace qalen::sound {

struct [[nodiscard]] OggProbe {
    SoundError error = SoundError::None;
    PcmFormat format;  // the stream's channels and rate, 16 bits
    std::int64_t durationMs = 0;
};

// Checks a file and reads its format and length. Errors: OggNotRecognised, OggNotSeekable, OggChained (more
// than one logical stream), OggNoDetails.
OggProbe probeOgg(ByteSpan file);

struct [[nodiscard]] OggSeek {
    SoundError error = SoundError::None;
    std::int64_t samplePosition = 0;
};

// The sample position of a time (negative times count as 0). Errors: OggSeekOpen, OggSeek.
OggSeek seekOggMs(ByteSpan file, std::int64_t ms);

struct [[nodiscard]] OggRead {
    // OggHole, OggBadLink, or the decoder's own negative result for other failures.
    SoundError error = SoundError::None;
    std::size_t bytes = 0;  // 0 at the end of the stream
};

struct OggMemoryState;

// One decoding pass over a file (the bytes must outlive it). Closed when destroyed.
class OggStream {
  public:
    OggStream();
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    // Opens the stream and moves to a sample position. Errors: OggReopen, OggReopenSeek.
    [[nodiscard]] SoundError openAt(ByteSpan file, std::int64_t samplePosition);
    // Decodes up to `maxBytes` of 16-bit signed little-endian samples.
    OggRead read(std::uint8_t* destination, std::size_t maxBytes);
    // Moves to a time on the open stream (the wrap to a loop start). Error: OggSeek.
    [[nodiscard]] SoundError seekMs(std::int64_t ms);
    std::int64_t samplePosition();

  private:
    std::unique_ptr<OggMemoryState> state_;
};

}  // namespace qalen::sound
