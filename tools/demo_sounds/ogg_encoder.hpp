// Encoding float samples to an Ogg Vorbis file with libvorbisenc.
#pragma once

#include "base/byte_reader.hpp"
#include "demo_sounds/synth.hpp"

namespace demo_sounds {

// The whole file; empty when the encoder refuses the format.
qalen::Bytes encodeOggVorbis(const Sound& sound, float quality);

}  // namespace demo_sounds
