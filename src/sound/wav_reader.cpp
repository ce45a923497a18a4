#include "sound/wav_reader.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace qalen::sound {

namespace {

struct Chunk {
    std::string id;
    ByteSpan body;
};

bool hasId(ByteSpan bytes, std::size_t at, const char* id) {
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, id, 4) == 0;
}

// The chunks of the RIFF form's body, in order. The walk ends at the end of the body or at the first chunk
// whose size runs past it; such a chunk is not returned, so a lying size hides it and everything after it.
// Chunks are padded to even sizes; the pad byte of the last chunk may be missing.
class ChunkWalk {
  public:
    explicit ChunkWalk(ByteSpan form) : form_(form) {}

    std::optional<Chunk> next() {
        ByteReader reader(form_);
        if (!reader.seek(position_) || reader.remaining() < 8) return std::nullopt;
        std::string id;
        std::uint32_t size = 0;
        reader.text(id, 4);
        reader.u32(size);
        auto body = reader.bytes(size);
        if (!body) return std::nullopt;
        position_ = reader.position() + (size & 1u);
        return Chunk{std::move(id), *body};
    }

  private:
    ByteSpan form_;
    std::size_t position_ = 12;
};

// The RIFF form of the file: the whole of it as the form's size gives it, or an error.
SoundError riffForm(ByteSpan file, ByteSpan& form) {
    ByteReader reader(file);
    std::uint32_t size = 0;
    if (!hasId(file, 0, "RIFF") || !reader.skip(4) || !reader.u32(size) || file.size() < 12)
        return SoundError::WavNotRiff;
    if (size < 4 || size > file.size() - 8) return SoundError::WavNotRiff;
    if (!hasId(file, 8, "WAVE")) return SoundError::WavNotWave;
    form = file.subspan(0, std::size_t{size} + 8);
    return SoundError::None;
}

WavFormatChunk readFormat(ByteSpan body) {
    // Zero-filled like a short read into an 18-byte structure: missing fields read as 0.
    std::uint8_t fields[18] = {};
    std::memcpy(fields, body.data(), std::min(body.size(), sizeof fields));
    ByteReader reader(fields, sizeof fields);
    WavFormatChunk f;
    reader.u16(f.formatTag);
    reader.u16(f.channels);
    reader.u32(f.samplesPerSecond);
    reader.u32(f.averageBytesPerSecond);
    reader.u16(f.blockAlign);
    reader.u16(f.bitsPerSample);
    f.size = static_cast<std::uint32_t>(body.size());
    return f;
}

}  // namespace

WavParse parseWav(ByteSpan file) {
    WavParse result;
    ByteSpan form;
    if ((result.error = riffForm(file, form)) != SoundError::None) return result;
    ChunkWalk walk(form);
    std::optional<Chunk> chunk;
    while ((chunk = walk.next()) && chunk->id != "fmt ") {
    }
    if (!chunk) {
        result.error = SoundError::WavNoFormat;
        return result;
    }
    result.chunks.format = readFormat(chunk->body);
    while ((chunk = walk.next()) && chunk->id != "data") {
    }
    if (!chunk) {
        result.error = SoundError::WavNoData;
        return result;
    }
    result.chunks.data = chunk->body;
    return result;
}

WavParse findPcmChunks(ByteSpan file) {
    WavParse result;
    ByteSpan form;
    if (riffForm(file, form) != SoundError::None) {
        result.error = SoundError::WavPcmChunks;
        return result;
    }
    ChunkWalk walk(form);
    bool haveFormat = false;
    bool haveData = false;
    while (auto chunk = walk.next()) {
        if (!haveFormat && chunk->id == "fmt ") {
            if (chunk->body.size() < 14) break;
            result.chunks.format = readFormat(chunk->body);
            haveFormat = true;
        } else if (!haveData && chunk->id == "data") {
            result.chunks.data = chunk->body;
            haveData = true;
        }
        if (haveFormat && haveData) return result;
    }
    result.error = SoundError::WavPcmChunks;
    return result;
}

}  // namespace qalen::sound
