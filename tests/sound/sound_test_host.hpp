// A sound service on a virtual clock for the channel and command tests: files in memory, the focus and the
// end of the run under the test's control, and the mixed output captured as virtual time passes.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/captured_audio.hpp"
#include "platform/headless/virtual_clock.hpp"
#include "sound/sound_service.hpp"
#include "support/recording_error_reporter.hpp"

namespace qalen::sound::test {

class FakeSoundHost : public SoundHost {
  public:
    std::recursive_mutex& engineLock() override { return lock; }
    platform::Clock& clock() override { return virtualClock; }
    platform::Audio* audio() override { return deviceAvailable ? &captured : nullptr; }
    bool engineSuspended() override { return suspended; }
    bool mainWindowActive() override { return active; }
    bool runInBackground() override { return background; }
    bool stopWaiting() override { return quit || virtualClock.nowMs() > waitLimitMs; }
    void requestQuit() override { quit = true; }
    void showMessage(const std::string& caption, const std::string& text) override {
        messages.push_back(caption + "|" + text);
    }
    ResolvedSound resolveSound(std::string_view requested) override {
        ResolvedSound r;
        for (const char* ext : {"", ".ogg", ".wav"}) {
            const std::string name = std::string(requested) + ext;
            if (files.count(name)) {
                r.status = 0;
                r.name = name;
                r.format = name.ends_with(".ogg")   ? SoundFormat::Ogg
                           : name.ends_with(".wav") ? SoundFormat::Wav
                                                    : SoundFormat::None;
                return r;
            }
        }
        r.name = std::string(requested);
        return r;
    }
    std::optional<Bytes> loadSoundFile(std::string_view name) override {
        ++loads;
        auto it = files.find(std::string(name));
        if (it == files.end()) return std::nullopt;
        return it->second;
    }

    platform::VirtualClock virtualClock{10000};
    platform::CapturedAudio captured{virtualClock};
    std::recursive_mutex lock;
    std::map<std::string, Bytes> files;
    bool deviceAvailable = true;
    bool suspended = false, active = true, background = true, quit = false;
    std::uint64_t waitLimitMs = 10000 + 600000;
    std::vector<std::string> messages;
    int loads = 0;
};

// The host, an error log and a started sound service with its "S0" root.
struct SoundRig {
    explicit SoundRig(bool start = true) {
        service.tree().create_node("S0", true, 0);
        if (start) {
            EXPECT_TRUE(service.initSound(SoundSetting::Optional));
            EXPECT_TRUE(service.startSoundThread());
        }
    }
    ~SoundRig() { service.shutdown(); }

    // A channel node below "S0" with its file given (format from the name).
    ObjectNode& channel(const std::string& path, const std::string& file) {
        std::lock_guard lock(host.lock);
        ObjectNode* node = service.tree().find_node("S0/" + path, false);
        if (!node) node = service.tree().create_node("S0/" + path, false, 0);
        SoundChannel& c = channelOf(*node);
        c.format = file.ends_with(".ogg") ? SoundFormat::Ogg : SoundFormat::Wav;
        return *node;
    }
    void run(ObjectNode& node, SoundOp op, std::int32_t value = 0, std::string_view name = {}) {
        service.waitHandled(service.enqueue(&node, op, value, name));
    }
    void load(ObjectNode& node, const std::string& file) { run(node, SoundOp::Load, 0, file); }
    void passes(ObjectNode& node, std::int32_t n) {
        {
            std::lock_guard lock(host.lock);
            channelOf(node).loopTarget = n;
        }
        run(node, SoundOp::SetFeederLoops, n);
    }
    SoundChannel& record(ObjectNode& node) { return channelOf(node); }
    void sleep(std::uint32_t ms) { host.virtualClock.sleepMs(ms); }

    // The left samples captured so far, scaled back to 16-bit units and rounded.
    std::vector<int> left() const {
        std::vector<float> all = host.captured.captured();
        std::vector<int> out;
        for (std::size_t i = 0; i < all.size(); i += 2) out.push_back(static_cast<int>(std::lround(all[i] * 32768.0f)));
        return out;
    }

    FakeSoundHost host;
    qalen::testing::RecordingErrorReporter errors;
    SoundService service{errors, host};
};

struct ValueRun {
    int value;
    std::size_t frames;
};

// The sample values as runs, leaving out runs shorter than `minFrames` (resampling edges).
inline std::vector<ValueRun> runsOf(const std::vector<int>& samples, std::size_t minFrames = 48) {
    std::vector<ValueRun> runs;
    for (std::size_t i = 0; i < samples.size();) {
        std::size_t j = i;
        while (j < samples.size() && samples[j] == samples[i]) ++j;
        if (j - i >= minFrames) {
            if (!runs.empty() && runs.back().value == samples[i])
                runs.back().frames += j - i;
            else
                runs.push_back({samples[i], j - i});
        }
        i = j;
    }
    return runs;
}

inline std::vector<int> valuesOf(const std::vector<ValueRun>& runs) {
    std::vector<int> out;
    for (const ValueRun& r : runs) out.push_back(r.value);
    return out;
}

}  // namespace qalen::sound::test
