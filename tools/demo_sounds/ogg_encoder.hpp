// Encoding float samples to an Ogg Vorbis file with libvorbisenc.
#pragma once

#include "base/byte_reader.hpp"
#include "demo_sounds/synth.hpp"

namespace demo_sounds {

// The whole file, one logical stream with the given serial number; empty when the encoder refuses the format.
qalen::Bytes encodeOggVorbis(const Sound& sound, float quality, int serial = 1);

}  // namespace demo_sounds
