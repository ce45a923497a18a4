// demo_sounds OUT_FOLDER: writes the demo game's generated sounds, music.ogg and chime.wav.
#include <cstdio>

#include "demo_sounds/ogg_encoder.hpp"
#include "demo_sounds/synth.hpp"
#include "platform/posix/posix_file_system.hpp"
#include "sound/wav_writer.hpp"

// Exits with 2 on wrong usage. It exits with 1 when encoding gives no bytes or a write fails; the
// chime is tried only after the music is written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_sounds OUT_FOLDER\n");
        return 2;
    }
    qalen::platform::PosixFileSystem fs;
    const qalen::HostPath folder(argv[1]);
    // 0.4 is the VBR quality passed to the Vorbis encoder.
    const qalen::Bytes music = demo_sounds::encodeOggVorbis(demo_sounds::musicLoop(), 0.4f);
    const demo_sounds::Sound chime = demo_sounds::chime();
    const qalen::Bytes chimeWav = qalen::sound::encodeWav16(
        chime.samples, static_cast<std::uint16_t>(chime.channels), static_cast<std::uint32_t>(chime.rate));
    if (music.empty() || fs.writeFileAtomic(folder / "music.ogg", music) != qalen::platform::FsError::None ||
        fs.writeFileAtomic(folder / "chime.wav", chimeWav) != qalen::platform::FsError::None) {
        std::fprintf(stderr, "demo_sounds: could not write the sounds into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
