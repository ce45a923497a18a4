/*
 * Implements the emulated buffer: a byte ring that starts as silence, a 32.32 fixed-point play
 * phase counted in frames, and gains precomputed from volume, pan and sample width. mixInto turns
 * the playback frequency into a phase step per output frame and picks the mixFormat instance for
 * the sample width and channel count. mixFormat adds interpolated, gain-scaled samples to the
 * output, then advances the phase or stops playback. The cursor, write and position calls touch
 * the same bytes and phase the mix reads, so they must not run during a mix.
 */
#include "sound/sound_buffer.hpp"

#include <algorithm>
#include <cstring>

namespace qalen::sound {

namespace {

// The largest buffer a secondary buffer may be.
constexpr std::uint32_t kMaxBufferBytes = 0x0FFFFFFF;
// 2^-32, which turns the low 32 bits of the phase into an interpolation fraction in 0..1.
constexpr float kFractionScale = 1.0f / 4294967296.0f;

// A sample of the ring as a float: 8-bit samples are unsigned around 128, 16-bit ones signed.
inline float sampleAt(const std::uint8_t* bytes, std::size_t index, std::uint8_t) {
    return static_cast<float>(bytes[index]) - 128.0f;
}
inline float sampleAt(const std::uint8_t* bytes, std::size_t index, std::int16_t) {
    std::int16_t value;
    std::memcpy(&value, bytes + index * 2, sizeof value);
    return static_cast<float>(value);
}

}  // namespace

SoundBuffer::SoundBuffer(const PcmFormat& format, std::uint32_t sizeBytes)
    : format_(format), bytes_(sizeBytes, format.bitsPerSample == 8 ? 0x80 : 0x00) {
    // The format must pass fits first: that makes this division exact and keeps blockAlign above
    // 0.
    frameCount_ = sizeBytes / format.blockAlign();
    frequency_ = format.samplesPerSecond;
    updateGains();
}

bool SoundBuffer::fits(const PcmFormat& format, std::uint32_t sizeBytes) {
    return isPlayableFormat(format) && sizeBytes > 0 && sizeBytes <= kMaxBufferBytes &&
           sizeBytes % format.blockAlign() == 0;
}

void SoundBuffer::play(bool loop) {
    playing_ = true;
    looping_ = loop;
}

bool SoundBuffer::setPlayPosition(std::uint32_t byteOffset) {
    if (byteOffset >= bytes_.size()) return false;
    // The fraction is cleared. Example: for 16-bit stereo (4-byte frames), offset 10 gives frame
    // 2, a phase of 2 << 32.
    phase_ = std::uint64_t{byteOffset / format_.blockAlign()} << 32;
    return true;
}

BufferCursors SoundBuffer::cursors() const {
    const std::uint32_t frame = static_cast<std::uint32_t>(phase_ >> 32);
    const std::uint32_t block = format_.blockAlign();
    if (!playing_) return {frame * block, frame * block};
    // Example: at 44100 Hz the lead is 441 frames. With 4-byte frames, play at frame 1000 of a
    // 1200-frame ring puts write at frame 241, byte 964.
    const std::uint64_t lead = std::uint64_t{frequency_} * kWriteLeadMilliseconds / 1000;
    const std::uint32_t writeFrame = static_cast<std::uint32_t>((frame + lead) % frameCount_);
    return {frame * block, writeFrame * block};
}

bool SoundBuffer::write(std::uint32_t byteOffset, ByteSpan data) {
    // The first copy runs up to the end of the ring and the rest wraps to the start. Example: in a
    // 100-byte ring, 30 bytes at offset 90 put 10 at the end and 20 at the start.
    if (byteOffset >= bytes_.size() || data.size() > bytes_.size()) return false;
    const std::size_t first = std::min(data.size(), bytes_.size() - byteOffset);
    std::memcpy(bytes_.data() + byteOffset, data.data(), first);
    std::memcpy(bytes_.data(), data.data() + first, data.size() - first);
    return true;
}

FrameSample SoundBuffer::frameAtPlayCursor() const {
    // This is an index in samples and uses only the whole-frame part of the phase. In mono both
    // indices are the same sample.
    const std::size_t first = static_cast<std::size_t>(phase_ >> 32) * format_.channels;
    const std::size_t second = first + (format_.channels == 2 ? 1 : 0);
    if (format_.bitsPerSample == 8)
        return {static_cast<int>(sampleAt(bytes_.data(), first, std::uint8_t{})),
                static_cast<int>(sampleAt(bytes_.data(), second, std::uint8_t{}))};
    return {static_cast<int>(sampleAt(bytes_.data(), first, std::int16_t{})),
            static_cast<int>(sampleAt(bytes_.data(), second, std::int16_t{}))};
}

void SoundBuffer::setVolume(int centibels) {
    // The gains are recomputed at once, so the next mix already uses the new volume.
    volume_ = std::clamp(centibels, kSilentCentibels, 0);
    updateGains();
}

void SoundBuffer::setPan(int centibels) {
    pan_ = std::clamp(centibels, kSilentCentibels, -kSilentCentibels);
    updateGains();
}

bool SoundBuffer::setFrequency(std::uint32_t hz) {
    if (hz < kMinBufferRate || hz > kMaxBufferRate) return false;
    frequency_ = hz;
    return true;
}

void SoundBuffer::updateGains() {
    const StereoGain gain = centibelGains(volume_, pan_);
    // Brings samples into -1..1 by dividing by 128 for 8-bit and 32768 for 16-bit.
    const float scale = format_.bitsPerSample == 8 ? 1.0f / 128.0f : 1.0f / 32768.0f;
    gain_ = {gain.left * scale, gain.right * scale};
}

void SoundBuffer::mixInto(float* out, std::size_t frames, std::uint32_t outputRate) {
    if (!playing_ || frames == 0 || outputRate == 0) return;
    // The step is source frames per output frame in 32.32 form. Example: 22050 Hz into 48000 gives
    // about 0.459 × 2^32, so each output frame moves the phase about 0.46 frames.
    const std::uint64_t step = (std::uint64_t{frequency_} << 32) / outputRate;
    const bool eightBit = format_.bitsPerSample == 8;
    if (format_.channels == 1)
        eightBit ? mixFormat<std::uint8_t, 1>(out, frames, step)
                 : mixFormat<std::int16_t, 1>(out, frames, step);
    else
        eightBit ? mixFormat<std::uint8_t, 2>(out, frames, step)
                 : mixFormat<std::int16_t, 2>(out, frames, step);
}

// The inner loop runs over stretches where the interpolation partner (the next frame) needs no wrap; the last
// frame of the ring takes its partner from the start when looping and holds its own value when not.
template <class Sample, int Channels>
void SoundBuffer::mixFormat(float* out, std::size_t frames, std::uint64_t step) {
    const std::uint8_t* bytes = bytes_.data();
    const std::uint64_t end = std::uint64_t{frameCount_} << 32;
    const std::uint64_t lastFrame = end - (std::uint64_t{1} << 32);
    const float gainLeft = gain_.left;
    const float gainRight = gain_.right;
    std::uint64_t phase = phase_;
    std::size_t done = 0;
    auto mixOne = [&](std::size_t frame, std::size_t next, float t, float* o) {
        const std::size_t a = frame * Channels;
        const std::size_t b = next * Channels;
        const float left = sampleAt(bytes, a, Sample{});
        const float leftValue = left + (sampleAt(bytes, b, Sample{}) - left) * t;
        if constexpr (Channels == 1) {
            o[0] += leftValue * gainLeft;
            o[1] += leftValue * gainRight;
        } else {
            const float right = sampleAt(bytes, a + 1, Sample{});
            const float rightValue = right + (sampleAt(bytes, b + 1, Sample{}) - right) * t;
            o[0] += leftValue * gainLeft;
            o[1] += rightValue * gainRight;
        }
    };
    while (done < frames) {
        if (phase < lastFrame) {
            const std::size_t run = static_cast<std::size_t>(
                std::min<std::uint64_t>(frames - done, (lastFrame - phase + step - 1) / step));
            float* o = out + done * 2;
            for (std::size_t k = 0; k < run; ++k, o += 2) {
                const std::size_t frame = static_cast<std::size_t>(phase >> 32);
                const float t = static_cast<float>(static_cast<std::uint32_t>(phase)) * kFractionScale;
                mixOne(frame, frame + 1, t, o);
                phase += step;
            }
            done += run;
        } else {
            const std::size_t frame = static_cast<std::size_t>(phase >> 32);
            const float t = static_cast<float>(static_cast<std::uint32_t>(phase)) * kFractionScale;
            // A ring of one frame always takes this branch, because lastFrame is 0.
            mixOne(frame, looping_ ? 0 : frame, t, out + done * 2);
            phase += step;
            ++done;
        }
        // Without looping, reaching the end stops playback and rewinds the phase to 0, leaving the
        // rest of the output untouched. With looping, the modulo keeps the fraction, so even a
        // step longer than the ring lands in range.
        if (phase >= end) {
            if (!looping_) {
                playing_ = false;
                phase_ = 0;
                return;
            }
            phase %= end;
        }
    }
    // The member phase is written back only here, once the whole request has been mixed.
    phase_ = phase;
}

}  // namespace qalen::sound
