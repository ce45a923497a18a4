// The software mixer: owns the emulated sound buffers and mixes the playing ones to interleaved float stereo
// at the output rate.
//
// Thread-safety: one short mutex guards every buffer. The audio output calls `mix` from its own thread; every
// buffer operation (through a `BufferHandle`) takes the same lock, so a write or a volume change is never
// seen half done by the output. The mixer must outlive its handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/byte_reader.hpp"
#include "sound/pcm_format.hpp"
#include "sound/sound_buffer.hpp"

namespace qalen::sound {

inline constexpr std::uint32_t kOutputRate = 48000;

class Mixer;

// A sound buffer owned by a mixer; releasing the handle (destruction or `release`) removes the buffer. An
// empty handle (default, moved-from or released) refuses every operation.
class BufferHandle {
  public:
    BufferHandle() = default;
    BufferHandle(BufferHandle&& other) noexcept;
    BufferHandle& operator=(BufferHandle&& other) noexcept;
    BufferHandle(const BufferHandle&) = delete;
    BufferHandle& operator=(const BufferHandle&) = delete;
    ~BufferHandle() { release(); }

    explicit operator bool() const { return mixer_ != nullptr; }
    void release();

    // False on an empty handle, as for every call below that returns bool.
    bool play(bool loop);
    bool stop();
    bool isPlaying() const;
    // The play and write cursors as byte offsets; empty for an empty handle.
    std::optional<BufferCursors> cursors() const;
    std::optional<std::uint32_t> playPosition() const;
    bool setPlayPosition(std::uint32_t byteOffset);
    // Copies bytes into the ring at a byte offset, wrapping at the end (the lock, copy and unlock of a
    // region).
    bool writeRegion(std::uint32_t byteOffset, ByteSpan data);
    std::optional<FrameSample> frameAtPlayCursor() const;
    // A copy of the whole ring (a lock for reading).
    std::optional<Bytes> contents() const;

    bool setVolume(int centibels);
    bool setPan(int centibels);
    // False also when the rate lies outside the buffer range; the rate then stays as it was.
    bool setFrequency(std::uint32_t hz);
    // The values last set (centibels, centibels, Hz).
    std::optional<int> volume() const;
    std::optional<int> pan() const;
    std::optional<std::uint32_t> frequency() const;

    PcmFormat format() const { return format_; }
    std::uint32_t sizeBytes() const { return sizeBytes_; }

  private:
    friend class Mixer;
    BufferHandle(Mixer* mixer, std::size_t slot, const PcmFormat& format, std::uint32_t sizeBytes)
        : mixer_(mixer), slot_(slot), format_(format), sizeBytes_(sizeBytes) {}
    template <class Action>
    auto withBuffer(Action&& action) const;

    Mixer* mixer_ = nullptr;
    std::size_t slot_ = 0;
    PcmFormat format_;
    std::uint32_t sizeBytes_ = 0;
};

class Mixer {
  public:
    explicit Mixer(std::uint32_t outputRate = kOutputRate) : outputRate_(outputRate) {}
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    std::uint32_t outputRate() const { return outputRate_; }

    // A new stopped buffer filled with silence, at full volume, centred, at its format's rate. Empty when the
    // format cannot be played or the size is not a whole number of frames (1 byte to 256 MB).
    BufferHandle createBuffer(const PcmFormat& format, std::uint32_t sizeBytes);

    // Writes `frames` frames of interleaved stereo (2 × frames floats): the sum of every playing buffer.
    void mix(float* out, std::size_t frames);

    std::size_t bufferCount() const;

  private:
    friend class BufferHandle;
    void releaseSlot(std::size_t slot);

    const std::uint32_t outputRate_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<SoundBuffer>> slots_;  // a null slot is free
};

template <class Action>
auto BufferHandle::withBuffer(Action&& action) const {
    using Result = decltype(action(std::declval<SoundBuffer&>()));
    if (!mixer_) return std::optional<Result>{};
    std::lock_guard lock(mixer_->mutex_);
    return std::optional<Result>{action(*mixer_->slots_[slot_])};
}

}  // namespace qalen::sound
