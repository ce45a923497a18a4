// Conversion of compressed and non-PCM WAV data to 16-bit PCM, done once when a sound is prepared.
//
// MS and IMA ADPCM, A-law, µ-law, IEEE float and WAVE_FORMAT_EXTENSIBLE files are decoded by libsndfile from
// the file bytes; MPEG layer 3 data inside a WAV by libmpg123. The result keeps the source's channels and
// rate.
#pragma once

#include "base/byte_reader.hpp"
#include "sound/pcm_format.hpp"
#include "sound/sound_error.hpp"
#include "sound/wav_reader.hpp"

namespace qalen::sound {

struct [[nodiscard]] PcmConversion {
    SoundError error = SoundError::None;
    PcmFormat format;  // 16 bits per sample
    Bytes pcm;         // interleaved little-endian samples, whole frames
};

// Converts a parsed non-PCM WAV. Error ConversionImpossible for an unsupported format tag or data the decoder
// refuses, ConversionNoMemory when the decoded size would pass the allocation cap.
PcmConversion convertWavToPcm(ByteSpan file, const WavChunks& chunks);

// True for the format tags convertWavToPcm accepts.
bool isConvertibleFormatTag(std::uint16_t formatTag);

}  // namespace qalen::sound
