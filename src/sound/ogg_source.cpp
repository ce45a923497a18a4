/*
 * Decodes Ogg Vorbis from bytes held in memory by giving vorbisfile callbacks that read, seek and
 * tell over an OggMemoryState. probeOgg and seekOggMs each open a temporary state, query it and
 * let its destructor close the decoder. OggStream keeps its state on the heap so the address the
 * callbacks were given stays fixed between openAt, read and seekMs. Every open starts again at
 * byte 0, so read, seekMs and samplePosition do nothing useful until openAt has succeeded.
 */
#include "sound/ogg_source.hpp"

// The header's own file callbacks are not used (the bytes are in memory).
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace qalen::sound {

// The decoder and the read position of its memory callbacks; at a fixed address while the decoder is open.
struct OggMemoryState {
    ByteSpan bytes;
    std::int64_t readPosition = 0;
    OggVorbis_File file{};
    bool open = false;

    OggMemoryState() = default;
    OggMemoryState(const OggMemoryState&) = delete;
    OggMemoryState& operator=(const OggMemoryState&) = delete;
    ~OggMemoryState() { close(); }
    void close() {
        if (open) ov_clear(&file);
        open = false;
    }
};

namespace {

// Returns the bytes copied: 0 at the end, or when size × count would overflow size_t. Example:
// size 1 and count 4096 with 1000 bytes left copies 1000 and leaves the position at the end.
size_t memoryRead(void* destination, size_t size, size_t count, void* source) {
    auto* state = static_cast<OggMemoryState*>(source);
    if (size == 0 || count > SIZE_MAX / size) return 0;
    const std::size_t left = state->bytes.size() - static_cast<std::size_t>(state->readPosition);
    const std::size_t n = std::min(size * count, left);
    if (n) std::memcpy(destination, state->bytes.data() + state->readPosition, n);
    state->readPosition += static_cast<std::int64_t>(n);
    return n;
}

// Seeks outside the bytes are refused, so the read position always lies within them.
int memorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* state = static_cast<OggMemoryState*>(source);
    const auto size = static_cast<std::int64_t>(state->bytes.size());
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
        base = state->readPosition;
    else if (whence == SEEK_END)
        base = size;
    else if (whence != SEEK_SET)
        return -1;
    // The new position must lie in 0..size. Example: with 500 bytes and SEEK_CUR at 400, offsets
    // from -400 to 100 pass.
    if (offset < -base || offset > size - base) return -1;
    state->readPosition = base + offset;
    return 0;
}

// The bytes are borrowed, so closing has nothing to free.
int memoryClose(void*) {
    return 0;
}

long memoryTell(void* source) {
    return static_cast<long>(static_cast<OggMemoryState*>(source)->readPosition);
}

// The order follows ov_callbacks: read, seek, close, tell.
constexpr ov_callbacks kMemoryCallbacks{memoryRead, memorySeek, memoryClose, memoryTell};

// Any earlier decoder is cleared first, so reopening the same state does not leave the old one
// open. ov_open_callbacks reads the headers at once through the state, which therefore must not
// move while open.
bool openFromMemory(OggMemoryState& state, ByteSpan file) {
    state.close();
    state.bytes = file;
    state.readPosition = 0;
    state.open = ov_open_callbacks(&state, &state.file, nullptr, 0, kMemoryCallbacks) == 0;
    return state.open;
}

// Negative times count as 0. Example: 1500 ms becomes 1.5 seconds.
double secondsOf(std::int64_t ms) {
    return static_cast<double>(std::max<std::int64_t>(ms, 0)) / 1000.0;
}

}  // namespace

OggProbe probeOgg(ByteSpan file) {
    OggProbe result;
    OggMemoryState state;
    if (!openFromMemory(state, file)) {
        result.error = SoundError::OggNotRecognised;
        return result;
    }
    if (!ov_seekable(&state.file)) {
        result.error = SoundError::OggNotSeekable;
        return result;
    }
    if (ov_streams(&state.file) != 1) {
        result.error = SoundError::OggChained;
        return result;
    }
    // -1 asks for the current logical stream, the only one after the chained check. The channel
    // count must fit the 16-bit field of PcmFormat.
    const vorbis_info* info = ov_info(&state.file, -1);
    if (!info || info->channels < 1 || info->channels > 0xFFFF || info->rate < 1) {
        result.error = SoundError::OggNoDetails;
        return result;
    }
    result.format = {static_cast<std::uint16_t>(info->channels), static_cast<std::uint32_t>(info->rate), 16};
    const double total = ov_time_total(&state.file, -1);
    // A zero or negative total, including the library's error result, gives a duration of 0.
    // Example: 2.5 seconds gives 2500 ms.
    result.durationMs = total > 0 ? static_cast<std::int64_t>(total * 1000.0) : 0;
    return result;
}

OggSeek seekOggMs(ByteSpan file, std::int64_t ms) {
    OggSeek result;
    OggMemoryState state;
    if (!openFromMemory(state, file)) {
        result.error = SoundError::OggSeekOpen;
        return result;
    }
    if (ov_time_seek(&state.file, secondsOf(ms)) != 0) {
        result.error = SoundError::OggSeek;
        return result;
    }
    result.samplePosition = ov_pcm_tell(&state.file);
    return result;
}

OggStream::OggStream() : state_(std::make_unique<OggMemoryState>()) {}
OggStream::~OggStream() = default;

SoundError OggStream::openAt(ByteSpan file, std::int64_t samplePosition) {
    if (!openFromMemory(*state_, file)) return SoundError::OggReopen;
    if (ov_pcm_seek(&state_->file, samplePosition) != 0) return SoundError::OggReopenSeek;
    return SoundError::None;
}

OggRead OggStream::read(std::uint8_t* destination, std::size_t maxBytes) {
    OggRead result;
    if (!state_->open) {
        result.error = SoundError::OggReopen;
        return result;
    }
    // ov_read takes an int length, so requests are capped at 1 GiB. The arguments 0, 2 and 1 ask
    // for little-endian, 2-byte, signed samples.
    const int length = static_cast<int>(std::min<std::size_t>(maxBytes, 1 << 30));
    int bitstream = 0;
    const long n = ov_read(&state_->file, reinterpret_cast<char*>(destination), length, 0, 2, 1, &bitstream);
    if (n == OV_HOLE)
        result.error = SoundError::OggHole;
    else if (n == OV_EBADLINK)
        result.error = SoundError::OggBadLink;
    else if (n < 0)
        result.error = static_cast<SoundError>(n);
    else
        result.bytes = static_cast<std::size_t>(n);
    return result;
}

SoundError OggStream::seekMs(std::int64_t ms) {
    if (!state_->open || ov_time_seek(&state_->file, secondsOf(ms)) != 0) return SoundError::OggSeek;
    return SoundError::None;
}

std::int64_t OggStream::samplePosition() {
    return state_->open ? ov_pcm_tell(&state_->file) : 0;
}

}  // namespace qalen::sound
