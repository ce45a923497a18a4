// Headless sound output: a clock ticker pulls the mix as virtual time passes and keeps every sample in
// memory, so tests can check what was played, to the sample.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio.hpp"
#include "platform/clock.hpp"

namespace qalen::platform {

class CapturedAudio final : public Audio {
  public:
    // `deviceAvailable` false behaves as a machine without a sound device. The mix is pulled every
    // `pullPeriodMs` of virtual time, in blocks that add up exactly to the elapsed time at the sample rate.
    CapturedAudio(Clock& clock, bool deviceAvailable = true, std::uint32_t pullPeriodMs = 10);
    ~CapturedAudio() override;

    bool open(const AudioFormat& format, MixCallback mix) override;
    void close() override;
    void pause(bool paused) override;
    bool isOpen() const override;
    AudioFormat format() const override;

    // Interleaved samples captured so far (frames * channels).
    std::vector<float> captured() const;
    std::uint64_t capturedFrames() const;
    void clearCaptured();

  private:
    void pull(std::uint64_t nowMs);

    Clock& clock_;
    bool deviceAvailable_;
    std::uint32_t pullPeriodMs_;
    mutable std::mutex mutex_;
    bool open_ = false;
    bool paused_ = false;
    AudioFormat format_;
    MixCallback mix_;
    int ticker_ = 0;
    std::uint64_t lastPullMs_ = 0;
    std::uint64_t pendingMicroFrames_ = 0;  // frames owed, times 1000, so no fraction is ever lost
    std::vector<float> samples_;
    std::uint64_t frames_ = 0;
};

}  // namespace qalen::platform
