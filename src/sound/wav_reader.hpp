// Bounded reading of RIFF WAVE files held in memory.
//
// The reader finds the "fmt " chunk and the first "data" chunk after it inside the RIFF form. Every size in
// the file is checked against the bytes really present: a RIFF form or chunk that claims more bytes than
// there are makes the file unreadable, never an over-read.
#pragma once

#include <cstdint>

#include "base/byte_reader.hpp"
#include "sound/pcm_format.hpp"
#include "sound/sound_error.hpp"

namespace qalen::sound {

inline constexpr std::uint16_t kWaveFormatPcm = 0x0001;
inline constexpr std::uint16_t kWaveFormatMsAdpcm = 0x0002;
inline constexpr std::uint16_t kWaveFormatFloat = 0x0003;
inline constexpr std::uint16_t kWaveFormatALaw = 0x0006;
inline constexpr std::uint16_t kWaveFormatMuLaw = 0x0007;
inline constexpr std::uint16_t kWaveFormatImaAdpcm = 0x0011;
inline constexpr std::uint16_t kWaveFormatMpegLayer3 = 0x0055;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

// The leading fields of the "fmt " chunk; fields the chunk is too short for read as 0.
struct WavFormatChunk {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t size = 0;  // the chunk's own size

    PcmFormat pcmFormat() const { return {channels, samplesPerSecond, bitsPerSample}; }
};

struct WavChunks {
    WavFormatChunk format;
    ByteSpan data;  // the first "data" chunk after "fmt "
};

struct [[nodiscard]] WavParse {
    SoundError error = SoundError::None;
    WavChunks chunks;
};

// Errors: WavNotRiff (not a RIFF form, or the form is longer than the file), WavNotWave, WavNoFormat (no
// whole "fmt " chunk before the chunk list ends or breaks), WavNoData (likewise for "data").
WavParse parseWav(ByteSpan file);

// The first "fmt " and the first "data" chunk anywhere in the form (the direct walk of PCM files, which needs
// a "fmt " chunk of at least 14 bytes). Error WavPcmChunks otherwise.
WavParse findPcmChunks(ByteSpan file);

}  // namespace qalen::sound
