/*
 * Keeps sound buffers in numbered slots of a Mixer and hands out BufferHandle values that reach a
 * buffer by its slot. A handle is moved rather than shared, and only the handle still holding the
 * mixer frees its slot on release, which lets createBuffer reuse that slot. All slot access goes
 * through the mixer's mutex, so mix, which adds every live buffer into a zeroed stereo float
 * output, never overlaps creation or release.
 */
#include "sound/mixer.hpp"

#include <algorithm>
#include <utility>

namespace qalen::sound {

// The source's mixer is set to null so only this handle frees the slot; slot, format and size are
// copied.
BufferHandle::BufferHandle(BufferHandle&& other) noexcept
    : mixer_(std::exchange(other.mixer_, nullptr)),
      slot_(other.slot_),
      format_(other.format_),
      sizeBytes_(other.sizeBytes_) {}

BufferHandle& BufferHandle::operator=(BufferHandle&& other) noexcept {
    if (this != &other) {
        // The slot this handle held is freed before the other's is taken, so it is not left
        // behind.
        release();
        mixer_ = std::exchange(other.mixer_, nullptr);
        slot_ = other.slot_;
        format_ = other.format_;
        sizeBytes_ = other.sizeBytes_;
    }
    return *this;
}

void BufferHandle::release() {
    // Exchanging mixer_ to null first makes a second release do nothing.
    if (mixer_) std::exchange(mixer_, nullptr)->releaseSlot(slot_);
}

bool BufferHandle::play(bool loop) {
    // An empty result from withBuffer becomes false.
    return withBuffer([&](SoundBuffer& b) {
               b.play(loop);
               return true;
           })
        .value_or(false);
}

bool BufferHandle::stop() {
    return withBuffer([](SoundBuffer& b) {
               b.stop();
               return true;
           })
        .value_or(false);
}

bool BufferHandle::isPlaying() const {
    return withBuffer([](SoundBuffer& b) { return b.isPlaying(); }).value_or(false);
}

std::optional<BufferCursors> BufferHandle::cursors() const {
    return withBuffer([](SoundBuffer& b) { return b.cursors(); });
}

std::optional<std::uint32_t> BufferHandle::playPosition() const {
    return withBuffer([](SoundBuffer& b) { return b.cursors().play; });
}

bool BufferHandle::setPlayPosition(std::uint32_t byteOffset) {
    return withBuffer([&](SoundBuffer& b) { return b.setPlayPosition(byteOffset); }).value_or(false);
}

bool BufferHandle::writeRegion(std::uint32_t byteOffset, ByteSpan data) {
    return withBuffer([&](SoundBuffer& b) { return b.write(byteOffset, data); }).value_or(false);
}

std::optional<Bytes> BufferHandle::contents() const {
    return withBuffer([](SoundBuffer& b) { return b.contents(); });
}

std::optional<FrameSample> BufferHandle::frameAtPlayCursor() const {
    return withBuffer([](SoundBuffer& b) { return b.frameAtPlayCursor(); });
}

bool BufferHandle::setVolume(int centibels) {
    return withBuffer([&](SoundBuffer& b) {
               b.setVolume(centibels);
               return true;
           })
        .value_or(false);
}

bool BufferHandle::setPan(int centibels) {
    return withBuffer([&](SoundBuffer& b) {
               b.setPan(centibels);
               return true;
           })
        .value_or(false);
}

bool BufferHandle::setFrequency(std::uint32_t hz) {
    return withBuffer([&](SoundBuffer& b) { return b.setFrequency(hz); }).value_or(false);
}

std::optional<int> BufferHandle::volume() const {
    return withBuffer([](SoundBuffer& b) { return b.volume(); });
}

std::optional<int> BufferHandle::pan() const {
    return withBuffer([](SoundBuffer& b) { return b.pan(); });
}

std::optional<std::uint32_t> BufferHandle::frequency() const {
    return withBuffer([](SoundBuffer& b) { return b.frequency(); });
}

BufferHandle Mixer::createBuffer(const PcmFormat& format, std::uint32_t sizeBytes) {
    // A format and size that SoundBuffer::fits rejects give an empty handle.
    if (!SoundBuffer::fits(format, sizeBytes)) return {};
    // The buffer is built before the lock is taken, keeping the mutex free during allocation.
    auto buffer = std::make_unique<SoundBuffer>(format, sizeBytes);
    std::lock_guard lock(mutex_);
    auto free = std::find(slots_.begin(), slots_.end(), nullptr);
    // The first empty slot is reused, and a slot is appended only when none is empty, so slot
    // numbers of live buffers never move.
    if (free == slots_.end()) free = slots_.insert(slots_.end(), nullptr);
    *free = std::move(buffer);
    return BufferHandle(this, static_cast<std::size_t>(free - slots_.begin()), format, sizeBytes);
}

void Mixer::releaseSlot(std::size_t slot) {
    // released is declared before the lock, so it is destroyed after the lock_guard: the buffer is
    // freed with the mutex already unlocked.
    std::unique_ptr<SoundBuffer> released;
    std::lock_guard lock(mutex_);
    released = std::move(slots_[slot]);
}

void Mixer::mix(float* out, std::size_t frames) {
    // Two floats per frame are zeroed, outside the lock, before each buffer adds into them.
    std::fill(out, out + frames * 2, 0.0f);
    std::lock_guard lock(mutex_);
    for (const auto& buffer : slots_)
        if (buffer) buffer->mixInto(out, frames, outputRate_);
}

std::size_t Mixer::bufferCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](auto& b) { return b != nullptr; }));
}

}  // namespace qalen::sound
