#include "sound/channel_stream.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "sound/ogg_source.hpp"
#include "sound/sound_error.hpp"

namespace qalen::sound {

namespace {

// An Ogg step shorter than this yields nothing: the decoder cannot hand out less than a packet's worth
// sensibly.
constexpr std::int64_t kSmallestOggChunk = 32;

std::int64_t bytesOfMs(const SoundChannel& c, std::int64_t ms) {
    return ms * c.bytesPerSecond / 1000;
}

std::int64_t roundDownToBlock(const SoundChannel& c, std::int64_t bytes) {
    const std::int64_t block = c.pcmFormat.blockAlign();
    return block > 0 ? bytes - bytes % block : bytes;
}

int seekSource(SoundChannel& c, std::int64_t ms) {
    const std::int64_t t = std::max<std::int64_t>(ms, 0);
    if (c.format == SoundFormat::Ogg) {
        const OggSeek seek = seekOggMs(c.fileData, t);
        if (seek.error != SoundError::None) return errorCode(seek.error);
        c.sourcePosition = seek.samplePosition;
        return 0;
    }
    if (!c.wav) return errorCode(SoundError::NoBuffer);
    c.sourcePosition = c.wav->seekMs(t);
    return 0;
}

// Positions the source at `ms` (beyond the sound: 10 ms before its end) and gives the stream position in
// bytes; a negative time queues that much silence first.
int seekStream(SoundChannel& c, std::int64_t ms, std::int64_t& position) {
    std::int64_t t = ms < c.duration ? ms : c.duration - 10;
    if (t < 0) c.silenceBytes += roundDownToBlock(c, bytesOfMs(c, -t));
    position = bytesOfMs(c, t);
    return seekSource(c, t);
}

// Reads source bytes during one fill: an Ogg stream is opened once per fill at the stored position.
class FillReader {
  public:
    explicit FillReader(SoundChannel& c) : c_(c) {}

    int open() {
        if (c_.format != SoundFormat::Ogg) return 0;
        return errorCode(ogg_.openAt(c_.fileData, c_.sourcePosition));
    }
    // Bytes read (0 at the end of the sound) or a negative code.
    std::int64_t read(std::uint8_t* destination, std::int64_t maxBytes) {
        if (maxBytes <= 0) return 0;
        if (c_.format == SoundFormat::Ogg) {
            if (maxBytes < kSmallestOggChunk) return 0;
            std::int64_t total = 0;
            // A decode step may return less than asked; keep going until the step is whole or the stream
            // ends.
            while (total < maxBytes) {
                const OggRead r = ogg_.read(destination + total, static_cast<std::size_t>(maxBytes - total));
                if (r.error != SoundError::None) return errorCode(r.error);
                if (r.bytes == 0) break;
                total += static_cast<std::int64_t>(r.bytes);
            }
            return total;
        }
        return static_cast<std::int64_t>(c_.wav->read(destination, static_cast<std::size_t>(maxBytes)));
    }
    int seekMs(std::int64_t ms) {
        if (c_.format == SoundFormat::Ogg) return errorCode(ogg_.seekMs(std::max<std::int64_t>(ms, 0)));
        c_.wav->seekMs(ms);
        return 0;
    }
    void storePosition() {
        c_.sourcePosition = c_.format == SoundFormat::Ogg ? ogg_.samplePosition() : c_.wav->position();
    }

  private:
    SoundChannel& c_;
    OggStream ogg_;
};

// Fills the half at `writeOffset` from the carry, the pending silence and the source, wrapping to the loop
// start at the end of a pass while the feeder has passes left.
int fillHalf(SoundChannel& c) {
    const std::int64_t half = c.bufferSize / 2;
    const std::uint8_t silence = silenceByte(c.pcmFormat);
    std::uint8_t* staging = c.staging.data();
    std::memcpy(staging, c.carry.data(), static_cast<std::size_t>(c.carryLength));
    std::int64_t staged = c.carryLength;
    FillReader reader(c);
    if (const int opened = reader.open(); opened < 0) return opened;
    bool wrappedWithoutBytes = false;
    while (staged < half) {
        if (c.silenceBytes > 0) {
            const std::int64_t n = std::min(c.silenceBytes, half - staged);
            std::memset(staging + staged, silence, static_cast<std::size_t>(n));
            staged += n;
            c.silenceBytes -= n;
            c.fedBytes += n;
            continue;
        }
        const std::int64_t endMs = c.passEnd != 0 ? c.passEnd : c.endPosition;
        // An end set below what was fed already means the pass is over, never a negative read.
        const std::int64_t left = std::max<std::int64_t>(bytesOfMs(c, endMs) - c.fedBytes, 0);
        const std::int64_t chunk = left > kChunkBytes ? kChunkBytes : roundDownToBlock(c, left);
        const std::int64_t n = reader.read(staging + staged, chunk);
        if (n < 0) return static_cast<int>(n);
        if (n > 0) {
            staged += n;
            c.fedBytes += n;
            wrappedWithoutBytes = false;
            continue;
        }
        // The end of a pass. A pass that yields nothing at all would wrap forever: it ends the feeding too.
        if (c.feederLoops == 1 || c.feederLoops < 0 || wrappedWithoutBytes) {
            std::memset(staging + staged, silence, static_cast<std::size_t>(half - staged));
            c.fedBytes += half - staged;
            staged = half;
            break;
        }
        c.feederLoops = std::max(c.feederLoops - 1, 0);
        c.passEnd = c.endPosition;
        if (c.loopStart >= c.endPosition) c.loopStart = 0;
        c.passLoopStart = c.loopStart;
        if (const int sought = reader.seekMs(c.loopStart); sought < 0) return sought;
        c.fedBytes = roundDownToBlock(c, bytesOfMs(c, c.loopStart));
        wrappedWithoutBytes = true;
    }
    reader.storePosition();
    c.carryLength = static_cast<std::int32_t>(staged - half);
    std::memcpy(c.carry.data(), staging + half, static_cast<std::size_t>(c.carryLength));
    if (!c.buffer.writeRegion(static_cast<std::uint32_t>(c.writeOffset),
                              ByteSpan(staging, static_cast<std::size_t>(half))))
        return errorCode(SoundError::BufferWrite);
    return 0;
}

}  // namespace

std::uint8_t silenceByte(const PcmFormat& format) {
    // 8-bit samples are unsigned: their silence is the middle value, not 0 (which would be a full step).
    return format.bitsPerSample == 8 ? 0x80 : 0x00;
}

int loadSource(SoundChannel& c, SoundHost& host, Mixer& mixer, bool placeholder) {
    if (c.hasData) return errorCode(SoundError::DataAlreadyHeld);
    if (placeholder) {
        c.fileData = placeholderWav();
    } else {
        std::optional<Bytes> file = host.loadSoundFile(c.fileName);
        if (!file) return errorCode(SoundError::FileNotOpened);
        c.fileData = std::move(*file);
    }
    c.hasData = true;
    c.wav.reset();
    return prepareSource(c, mixer, false);
}

int prepareSource(SoundChannel& c, Mixer& mixer, bool keepEnd) {
    if (c.format == SoundFormat::Ogg) {
        const OggProbe probe = probeOgg(c.fileData);
        if (probe.error != SoundError::None) return errorCode(probe.error);
        c.pcmFormat = probe.format;
        c.duration = probe.durationMs;
        c.encoding = SoundEncoding::OggVorbis;
    } else {
        // A converted WAV keeps its converted samples when prepared again.
        if (!c.wav) {
            WavPreparation prepared = prepareWav(c.fileData);
            if (prepared.error != SoundError::None) return errorCode(prepared.error);
            c.wav = std::move(prepared.source);
        }
        c.pcmFormat = c.wav->format();
        c.duration = c.wav->durationMs();
        c.encoding = c.wav->encoding();
    }
    if (!keepEnd) c.endPosition = static_cast<std::int32_t>(std::min<std::int64_t>(c.duration, INT32_MAX));
    if (!isPlayableFormat(c.pcmFormat)) return errorCode(SoundError::BufferCreation);
    c.bytesPerSecond = c.pcmFormat.bytesPerSecond();
    // The halves must be whole frames for the cursor arithmetic to stay on frame boundaries.
    const std::uint32_t block = c.pcmFormat.blockAlign();
    const std::uint32_t half = c.pcmFormat.samplesPerSecond / 2 * block;
    c.bufferSize = static_cast<std::int32_t>(half * 2);
    c.carry.assign(static_cast<std::size_t>(kChunkBytes), 0);
    c.staging.assign(half + static_cast<std::size_t>(kChunkBytes), silenceByte(c.pcmFormat));
    c.carryLength = 0;
    c.buffer = mixer.createBuffer(c.pcmFormat, static_cast<std::uint32_t>(c.bufferSize));
    if (!c.buffer) return errorCode(SoundError::BufferCreation);
    return 0;
}

int startStream(SoundChannel& c) {
    if (!c.buffer) return errorCode(SoundError::NoBuffer);
    const std::int64_t start = c.startPosition < c.endPosition ? c.startPosition : 0;
    std::int64_t position = 0;
    if (const int sought = seekStream(c, start, position); sought < 0) return sought;
    c.fedBytes = position;
    c.playedBytes = position;
    c.nextHalf = 1;
    c.writeOffset = 0;
    c.carryLength = 0;
    if (const int filled = fillHalf(c); filled < 0) return filled;
    c.buffer.setPlayPosition(0);
    c.lastPlayCursor = 0;
    if (!c.buffer.play(true)) return errorCode(SoundError::PlayFailed);
    return 0;
}

int refillStream(SoundChannel& c) {
    const std::optional<BufferCursors> cursors = c.buffer.cursors();
    if (!cursors) return errorCode(SoundError::PositionFailed);
    const std::uint32_t half = static_cast<std::uint32_t>(c.bufferSize / 2);
    if (c.nextHalf == 1 && cursors->write < half) {
        c.writeOffset = static_cast<std::int32_t>(half);
        c.nextHalf = 2;
        return fillHalf(c);
    }
    if (c.nextHalf == 2 && cursors->write >= half) {
        c.writeOffset = 0;
        c.nextHalf = 1;
        return fillHalf(c);
    }
    return 0;
}

void takeCursorWay(SoundChannel& c) {
    const std::optional<std::uint32_t> cursor = c.buffer.playPosition();
    if (!cursor) return;
    std::int64_t way = static_cast<std::int64_t>(*cursor) - c.lastPlayCursor;
    if (way < 0) way += c.bufferSize;
    c.playedBytes += way;
    c.lastPlayCursor = *cursor;
}

namespace {

// Ends the current pass when the cursor has reached its end.
PassProgress finishPass(SoundChannel& c) {
    const bool wrapped = c.passEnd != 0;
    const std::int64_t endMs = wrapped ? c.passEnd : c.endPosition;
    if (c.playedBytes * 1000 / c.bytesPerSecond < endMs) return PassProgress::Playing;
    const std::int64_t loopMs = wrapped ? c.passLoopStart : c.loopStart;
    c.passEnd = 0;
    c.passLoopStart = 0;
    // Without a pass count of its own, a channel whose feeder never wraps (1 or a negative count) has played
    // its only pass: nothing follows, so it ends instead of playing silence for ever.
    const bool feederDone = c.loopTarget <= 0 && !wrapped && (c.feederLoops == 1 || c.feederLoops < 0);
    if (c.passesPlayed + 1 == c.loopTarget || feederDone) {
        c.loopTarget = 0;
        c.passesPlayed = 0;
        c.playedBytes = 0;
        return PassProgress::LastPassComplete;
    }
    c.passesPlayed += 1;
    // What was played beyond the end belongs to the next pass already.
    const std::int64_t overshoot = c.playedBytes - bytesOfMs(c, endMs);
    c.playedBytes = bytesOfMs(c, loopMs) + overshoot;
    return PassProgress::PassComplete;
}

}  // namespace

PassProgress trackPosition(SoundChannel& c) {
    takeCursorWay(c);
    if (c.bytesPerSecond <= 0) return PassProgress::Playing;
    // A pass shorter than the time between two looks may have ended more than once; a pass of no length
    // counts once per look.
    PassProgress progress = PassProgress::Playing;
    for (;;) {
        const std::int64_t before = c.playedBytes;
        const PassProgress step = finishPass(c);
        if (step == PassProgress::Playing) break;
        progress = step;
        if (step == PassProgress::LastPassComplete || c.playedBytes >= before) break;
    }
    return progress;
}

void releaseChannel(SoundChannel& c, bool keepData) {
    if (c.buffer) c.buffer.stop();
    c.buffer.release();
    c.staging = {};
    c.carry = {};
    c.carryLength = 0;
    if (keepData) return;
    c.fileData = {};
    c.hasData = false;
    c.wav.reset();
    c.bufferPaused = false;
    c.startPosition = 0;
    c.loopStart = 0;
}

}  // namespace qalen::sound
