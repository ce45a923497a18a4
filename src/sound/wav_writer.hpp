// Writing mixed output as a WAV file a person can listen to: 16-bit PCM, samples rounded and clipped.
#pragma once

#include <cstdint>
#include <span>

#include "base/byte_reader.hpp"

namespace qalen::sound {

// A whole RIFF WAVE file of interleaved float samples (-1..1) with `channels` channels at `rate` Hz.
Bytes encodeWav16(std::span<const float> samples, std::uint16_t channels, std::uint32_t rate);

}  // namespace qalen::sound
