/*
 * A test audio device that registers a ticker on the virtual clock while open; each tick works out
 * how many frames the elapsed time is worth, has the mix callback fill a zeroed block of that size
 * and appends it to the capture buffer. open() and close() pair a ticker with the callback. All
 * state is shared between the caller's thread and the tick under one mutex. The mix itself runs
 * without that lock.
 */
#include "platform/headless/captured_audio.hpp"

namespace qalen::platform {

// A pull period of 0 is stored as 1 ms.
CapturedAudio::CapturedAudio(Clock& clock, bool deviceAvailable, std::uint32_t pullPeriodMs)
    : clock_(clock), deviceAvailable_(deviceAvailable), pullPeriodMs_(pullPeriodMs ? pullPeriodMs : 1) {}

CapturedAudio::~CapturedAudio() {
    // Removes the ticker, so the clock cannot call pull() on a destroyed object.
    close();
}

bool CapturedAudio::open(const AudioFormat& format, MixCallback mix) {
    if (!deviceAvailable_ || format.sampleRate <= 0 || format.channels <= 0 || !mix) return false;
    // Called before the lock is taken, because close() locks the same non-recursive mutex itself.
    close();
    std::lock_guard lock(mutex_);
    open_ = true;
    paused_ = false;
    format_ = format;
    mix_ = std::move(mix);
    lastPullMs_ = clock_.nowMs();
    pendingMicroFrames_ = 0;
    ticker_ = clock_.addTicker(pullPeriodMs_, [this](std::uint64_t now) { pull(now); });
    return true;
}

void CapturedAudio::close() {
    int ticker;
    {
        std::lock_guard lock(mutex_);
        if (!open_) return;
        open_ = false;
        ticker = ticker_;
        mix_ = nullptr;
    }
    // Runs after the lock is released, because the ticker's callback takes that same mutex.
    clock_.removeTicker(ticker);
}

void CapturedAudio::pause(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

bool CapturedAudio::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

AudioFormat CapturedAudio::format() const {
    std::lock_guard lock(mutex_);
    return format_;
}

void CapturedAudio::pull(std::uint64_t nowMs) {
    MixCallback mix;
    std::uint64_t frames = 0;
    int channels = 0;
    {
        std::lock_guard lock(mutex_);
        // A tick at or before the last pull does nothing, so the subtraction below can never
        // underflow.
        if (!open_ || nowMs <= lastPullMs_) return;
        std::uint64_t elapsed = nowMs - lastPullMs_;
        lastPullMs_ = nowMs;
        // A paused device plays nothing and owes nothing.
        if (paused_) return;
        // At 22050 Hz, a 10 ms tick adds 220500: 220 frames now and 500 carried; the next tick
        // makes 221000, which is 221 frames, remainder 0.
        pendingMicroFrames_ += elapsed * static_cast<std::uint64_t>(format_.sampleRate);
        frames = pendingMicroFrames_ / 1000;
        pendingMicroFrames_ %= 1000;
        // A copy is taken, so a close() that clears mix_ during the call leaves this call
        // untouched.
        mix = mix_;
        channels = format_.channels;
    }
    if (frames == 0) return;
    // The mix runs outside our lock: it takes the mixer's own lock and may ask this device for its format.
    std::vector<float> block(frames * channels, 0.0f);
    mix(block.data(), static_cast<int>(frames));
    std::lock_guard lock(mutex_);
    // Blocks are appended in tick order; frames_ grows by the same count, so captured().size() is
    // frames_ times channels.
    samples_.insert(samples_.end(), block.begin(), block.end());
    frames_ += frames;
}

std::vector<float> CapturedAudio::captured() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

std::uint64_t CapturedAudio::capturedFrames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

void CapturedAudio::clearCaptured() {
    std::lock_guard lock(mutex_);
    samples_.clear();
    frames_ = 0;
}

}  // namespace qalen::platform
