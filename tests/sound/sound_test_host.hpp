// A started sound service on the fake host for the channel and command tests, and helpers that read the
// captured output as runs of sample values.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_sound_host.hpp"
#include "sound/sound_service.hpp"
#include "support/recording_error_reporter.hpp"

namespace qalen::sound::test {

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
        for (std::size_t i = 0; i < all.size(); i += 2)
            out.push_back(static_cast<int>(std::lround(all[i] * 32768.0f)));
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
