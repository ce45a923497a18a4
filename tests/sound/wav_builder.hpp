// WAV files made in memory for the sound tests: chunk lists with sizes that may lie, and PCM files of DC
// segments whose values show which part of a sound was played.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_reader.hpp"
#include "sound/pcm_format.hpp"

namespace qalen::sound::test {

struct ChunkSpec {
    ChunkSpec(std::string chunkId, Bytes chunkBody, std::optional<std::uint32_t> declared = {})
        : id(std::move(chunkId)), body(std::move(chunkBody)), declaredSize(declared) {}
    std::string id;
    Bytes body;
    std::optional<std::uint32_t> declaredSize;  // the size written in the header, when it differs
};

// "RIFF", size, "WAVE" and the chunks, each padded to an even size.
inline Bytes makeRiffWave(const std::vector<ChunkSpec>& chunks, std::optional<std::uint32_t> riffSize = {}) {
    ByteWriter w;
    w.text("RIFF").u32(0).text("WAVE");
    for (const auto& c : chunks) {
        w.text(c.id).u32(c.declaredSize.value_or(static_cast<std::uint32_t>(c.body.size()))).bytes(c.body);
        if (c.body.size() % 2) w.u8(0);
    }
    w.patchU32(4, riffSize.value_or(static_cast<std::uint32_t>(w.size() - 8)));
    return w.take();
}

inline Bytes fmtBody(std::uint16_t tag, const PcmFormat& f, std::uint16_t size = 16) {
    ByteWriter full;
    full.u16(tag)
        .u16(f.channels)
        .u32(f.samplesPerSecond)
        .u32(f.bytesPerSecond())
        .u16(static_cast<std::uint16_t>(f.blockAlign()))
        .u16(f.bitsPerSample);
    Bytes out = full.take();
    out.resize(size, 0);
    return out;
}

inline Bytes pcmWav(const PcmFormat& f, const Bytes& samples) {
    return makeRiffWave({{"fmt ", fmtBody(1, f)}, {"data", samples}});
}

// 16-bit mono samples: `frames` frames of each value in turn.
inline Bytes dcSegments16(const std::vector<std::int16_t>& values, std::size_t frames) {
    ByteWriter w;
    for (std::int16_t v : values)
        for (std::size_t i = 0; i < frames; ++i) w.i16(v);
    return w.take();
}

}  // namespace qalen::sound::test
