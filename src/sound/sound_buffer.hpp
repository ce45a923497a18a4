// One emulated secondary buffer: a byte ring in its PCM format with a play cursor that moves at the buffer's
// playback rate while it plays. Not thread-safe on its own: the mixer owns every buffer and calls these under
// its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/byte_reader.hpp"
#include "sound/pcm_format.hpp"
#include "sound/sound_mappings.hpp"

namespace qalen::sound {

// The write cursor runs this far ahead of the play cursor while playing: the part of the ring the output may
// already have taken, which a writer must not touch.
inline constexpr std::uint32_t kWriteLeadMilliseconds = 10;

struct BufferCursors {
    std::uint32_t play = 0;   // byte offset of the frame being played
    std::uint32_t write = 0;  // byte offset from which writing is safe
};

// One sample frame read at the play cursor: 8-bit samples as value - 128, 16-bit as signed; a mono buffer
// reports its only sample on both sides.
struct FrameSample {
    int left = 0;
    int right = 0;
};

class SoundBuffer {
  public:
    // `sizeBytes` must be a whole number of frames; see `fits`.
    SoundBuffer(const PcmFormat& format, std::uint32_t sizeBytes);

    // True when a buffer of this format and size can be made: a playable format and 1..2^28-1 bytes in whole
    // frames.
    static bool fits(const PcmFormat& format, std::uint32_t sizeBytes);

    const PcmFormat& format() const { return format_; }
    std::uint32_t sizeBytes() const { return static_cast<std::uint32_t>(bytes_.size()); }

    // Starts (or keeps) playing from the play cursor; `loop` wraps at the end, otherwise playing stops there.
    void play(bool loop);
    // Stops playing; the cursor stays where it is, so a later play continues.
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return looping_; }

    // Moves the play cursor to a byte offset (rounded down to a frame). False when it lies outside the
    // buffer.
    bool setPlayPosition(std::uint32_t byteOffset);
    BufferCursors cursors() const;

    // Copies `data` into the ring at `byteOffset`, wrapping at the end. False when the offset lies outside
    // the buffer or the data is longer than the buffer.
    bool write(std::uint32_t byteOffset, ByteSpan data);
    FrameSample frameAtPlayCursor() const;
    const Bytes& contents() const { return bytes_; }

    // Volume and pan in centibels (clamped to -10000..0 and -10000..10000); the playback rate in Hz, refused
    // (false, rate unchanged) outside the buffer range.
    void setVolume(int centibels);
    void setPan(int centibels);
    bool setFrequency(std::uint32_t hz);
    int volume() const { return volume_; }
    int pan() const { return pan_; }
    std::uint32_t frequency() const { return frequency_; }

    // Adds `frames` frames of this buffer, resampled to `outputRate` with linear interpolation and scaled by
    // its volume and pan, to the interleaved stereo `out`, and moves the play cursor on.
    void mixInto(float* out, std::size_t frames, std::uint32_t outputRate);

  private:
    template <class Sample, int Channels>
    void mixFormat(float* out, std::size_t frames, std::uint64_t step);
    void updateGains();

    PcmFormat format_;
    std::vector<std::uint8_t> bytes_;
    std::uint32_t frameCount_ = 0;
    std::uint64_t phase_ = 0;  // play position in frames, 32.32 fixed point
    bool playing_ = false;
    bool looping_ = false;
    int volume_ = 0;
    int pan_ = 0;
    std::uint32_t frequency_ = 0;
    StereoGain gain_;  // includes the scale of the sample format to -1..1
};

}  // namespace qalen::sound
