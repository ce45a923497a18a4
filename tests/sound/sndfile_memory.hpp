// Sound files written and read in memory with libsndfile, the reference for the converted WAV codecs.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/byte_reader.hpp"

namespace qalen::sound::test {

// MemoryFile is the user pointer each callback receives, and position is the single cursor that
// read, write, seek and tell share.
struct MemoryFile {
    Bytes bytes;
    sf_count_t position = 0;
};

inline SF_VIRTUAL_IO memoryFileIo() {
    SF_VIRTUAL_IO io{};
    // Lambdas without captures convert to the plain function pointers SF_VIRTUAL_IO holds.
    io.get_filelen = [](void* user) {
        return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
    };
    io.seek = [](sf_count_t offset, int whence, void* user) {
        auto* f = static_cast<MemoryFile*>(user);
        // SEEK_CUR counts from position, SEEK_END from the size, and anything else from 0; the
        // result is clamped at 0, while seeking past the end is allowed.
        const sf_count_t base = whence == SEEK_CUR   ? f->position
                                : whence == SEEK_END ? static_cast<sf_count_t>(f->bytes.size())
                                                     : 0;
        f->position = std::max<sf_count_t>(0, base + offset);
        return f->position;
    };
    io.read = [](void* out, sf_count_t count, void* user) {
        auto* f = static_cast<MemoryFile*>(user);
        const auto size = static_cast<sf_count_t>(f->bytes.size());
        // Reads stop at the end; if position lies past the end, size - position is negative and is
        // clamped to 0.
        const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - f->position));
        if (n) std::memcpy(out, f->bytes.data() + f->position, static_cast<std::size_t>(n));
        f->position += n;
        return n;
    };
    io.write = [](const void* data, sf_count_t count, void* user) {
        auto* f = static_cast<MemoryFile*>(user);
        const auto end = static_cast<std::size_t>(f->position + count);
        // Writes grow the vector as needed, and resize zero-fills any gap left by an earlier seek
        // past the end.
        if (f->bytes.size() < end) f->bytes.resize(end);
        std::memcpy(f->bytes.data() + f->position, data, static_cast<std::size_t>(count));
        f->position += count;
        return count;
    };
    io.tell = [](void* user) { return static_cast<MemoryFile*>(user)->position; };
    return io;
}

// A file of `format` (SF_FORMAT_*), or empty when libsndfile cannot write it.
inline Bytes writeWithSndfile(int format, int channels, int rate, const std::vector<short>& samples) {
    MemoryFile file;
    SF_VIRTUAL_IO io = memoryFileIo();
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    // Unsupported combinations are refused before opening, giving the empty result the header
    // comment promises.
    if (!sf_format_check(&info)) return {};
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sf) return {};
    // The frame count is samples divided by channels; the result of the write is not checked.
    sf_writef_short(sf, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(sf);
    return file.bytes;
}

// libsndfile's own decode of a file to 16-bit samples, as little-endian bytes.
inline Bytes decodeWithSndfile(const Bytes& bytes) {
    // The bytes are copied in, with reading starting at position 0.
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io = memoryFileIo();
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sf) return {};
    // With clipping on, values beyond the 16-bit range saturate instead of wrapping.
    sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
    // The buffer is sized from the header's frame count, then shrunk to the frames actually read.
    samples.resize(static_cast<std::size_t>(sf_readf_short(sf, samples.data(), info.frames) * info.channels));
    sf_close(sf);
    ByteWriter w;
    // Each sample goes out as two little-endian bytes.
    for (short s : samples) w.i16(s);
    return w.take();
}

}  // namespace qalen::sound::test
