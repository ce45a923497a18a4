#include "sound/sound_service.hpp"

#include <algorithm>

#include "base/error_codes.hpp"
#include "sound/channel_stream.hpp"
#include "sound/sound_error_text.hpp"

namespace qalen::sound {

namespace {

constexpr int kOutputChannels = 2;
// The thread wakes this often while operations wait, and otherwise.
constexpr std::uint64_t kBusyTickMs = 3;
constexpr std::uint64_t kIdleTickMs = 20;
// The silent output of a machine without a device advances the mixer this often.
constexpr std::uint32_t kSilentOutputPeriodMs = 10;
// The placeholder channel directly below the sound root.
constexpr std::string_view kPlaceholderPath = "S0/ROOT";
constexpr int kPlaceholderVolume = 2;

}  // namespace

SoundService::SoundService(ErrorReporter& errors, SoundHost& host)
    : errors_(errors), host_(host), tree_(errors), system_(tree_, queue_, mixer_, host) {}

SoundService::~SoundService() {
    shutdown();
}

bool SoundService::initSound(SoundSetting setting) {
    if (setting == SoundSetting::Off) return true;
    platform::Audio* audio = host_.audio();
    const platform::AudioFormat format{static_cast<int>(mixer_.outputRate()), kOutputChannels};
    if (audio && audio->open(format, [this](float* out, int frames) { mixOutput(out, frames); })) {
        outputOpen_ = true;
        on_ = true;
        return true;
    }
    if (setting == SoundSetting::Required) {
        host_.showMessage(kSoundInitCaption, kNoSoundDriverText);
        return false;
    }
    // No device: the mixer still plays into nothing as time passes, so positions and passes behave as
    // with a device.
    silentOutputLastMs_ = host_.clock().nowMs();
    silentOutputId_ =
        host_.clock().addTicker(kSilentOutputPeriodMs, [this](std::uint64_t now) { keepTimeSilently(now); });
    on_ = true;
    return true;
}

bool SoundService::startSoundThread() {
    nextTickMs_ = host_.clock().nowMs() + kIdleTickMs;
    tickerId_ = host_.clock().addTicker(1, [this](std::uint64_t now) { onTicker(now); });
    if (!on_) return true;
    ObjectNode* placeholder = nullptr;
    {
        std::lock_guard lock(host_.engineLock());
        ObjectNode* s0 = system_.root();
        if (!s0) return true;
        placeholder = tree_.create_node(kPlaceholderPath, false, kPlaceholderOrder);
        if (!placeholder) return true;
        SoundChannel& c = channelOf(*placeholder);
        c.fileName.assign(1, ' ');  // the placeholder's name: one space
        c.format = SoundFormat::Wav;
    }
    enqueue(placeholder, SoundOp::SetVolume, kPlaceholderVolume);
    enqueue(placeholder, SoundOp::Load, 0, " ");
    enqueue(placeholder, SoundOp::Play, 0);
    return true;
}

void SoundService::shutdown() {
    if (tickerId_ != 0) host_.clock().removeTicker(tickerId_);
    tickerId_ = 0;
    {
        std::lock_guard lock(host_.engineLock());
        system_.releaseAll();
    }
    if (silentOutputId_ != 0) host_.clock().removeTicker(silentOutputId_);
    silentOutputId_ = 0;
    if (outputOpen_ && host_.audio()) host_.audio()->close();
    outputOpen_ = false;
}

std::vector<float> SoundService::recordedOutput() const {
    std::lock_guard lock(recordMutex_);
    return recorded_;
}

void SoundService::mixOutput(float* out, int frames) {
    if (frames <= 0) return;
    mixer_.mix(out, static_cast<std::size_t>(frames));
    if (!recording_) return;
    std::lock_guard lock(recordMutex_);
    recorded_.insert(recorded_.end(), out, out + static_cast<std::ptrdiff_t>(frames) * kOutputChannels);
}

void SoundService::keepTimeSilently(std::uint64_t nowMs) {
    if (nowMs <= silentOutputLastMs_) return;
    silentOutputOwed_ += (nowMs - silentOutputLastMs_) * mixer_.outputRate();
    silentOutputLastMs_ = nowMs;
    const std::uint64_t frames = silentOutputOwed_ / 1000;
    silentOutputOwed_ %= 1000;
    scratch_.resize(frames * kOutputChannels);
    mixOutput(scratch_.data(), static_cast<int>(frames));
}

void SoundService::onTicker(std::uint64_t nowMs) {
    if (tickStopped_ || nowMs < nextTickMs_) return;
    int result = 0;
    bool waiting = false;
    {
        std::lock_guard lock(host_.engineLock());
        result = system_.tick(static_cast<std::uint32_t>(nowMs));
        waiting = !queue_.empty();
    }
    nextTickMs_ = nowMs + (waiting ? kBusyTickMs : kIdleTickMs);
    if (result >= 0) return;
    // The box is shown without the engine lock, so the main thread never waits behind it.
    tickStopped_ = true;
    host_.showMessage(kSoundErrorCaption, soundErrorText(result));
    host_.requestQuit();
}

int SoundService::tickNow() {
    std::lock_guard lock(host_.engineLock());
    return system_.tick(host_.clock().timeGetTime());
}

bool SoundService::waitStep() {
    if (host_.stopWaiting()) return false;
    host_.clock().sleepMs(1);
    return true;
}

std::int64_t SoundService::enqueue(ObjectNode* node, SoundOp op, std::int32_t value, std::string_view name) {
    for (;;) {
        {
            std::lock_guard lock(host_.engineLock());
            const std::int64_t ticket = queue_.push(node, op, value, name);
            if (ticket >= 0) return ticket;
        }
        // A full ring: waiting entries are never overwritten; the overrun is told once and the command
        // waits for the tick to make room.
        if (!overrunReported_) {
            overrunReported_ = true;
            errors_.report(error_code::kSoundQueueFull, {}, false);
        }
        if (!waitStep()) return -1;
    }
}

void SoundService::waitHandled(std::int64_t ticket) {
    if (ticket < 0) return;
    for (;;) {
        {
            std::lock_guard lock(host_.engineLock());
            if (queue_.handled(ticket)) return;
        }
        if (!waitStep()) return;
    }
}

void SoundService::waitIdle(ObjectNode& node) {
    for (;;) {
        {
            std::lock_guard lock(host_.engineLock());
            const SoundChannel* c = node.payloadAs<SoundChannel>();
            if (!c || c->state == ChannelState::Idle) return;
        }
        if (!waitStep()) return;
    }
}

void SoundService::deleteNode(ObjectNode& node) {
    // Children first: every set is emptied before it goes.
    std::vector<ObjectNode*> order;
    {
        std::lock_guard lock(host_.engineLock());
        forEachBelow(node, [&](ObjectNode& n) {
            order.push_back(&n);
            return 0;
        });
        std::reverse(order.begin(), order.end());
        order.push_back(&node);
    }
    for (ObjectNode* n : order) {
        waitHandled(enqueue(n, SoundOp::StopNow, 0));
        waitIdle(*n);
    }
    std::lock_guard lock(host_.engineLock());
    // Stopped or not (a wait may have given up), nothing may stay playing from a node about to go.
    for (ObjectNode* n : order)
        if (SoundChannel* c = n->payloadAs<SoundChannel>()) {
            releaseChannel(*c, false);
            c->state = ChannelState::Idle;
        }
    queue_.forgetNodes(
        [&](const ObjectNode* n) { return std::find(order.begin(), order.end(), n) != order.end(); });
    tree_.remove_node(node);
    tree_.free_removed();
}

}  // namespace qalen::sound
