/*
 * Runs the sound tree on each tick. Under the engine lock, tick reacts to focus changes, works the
 * queue through handle, advances fades, tracks play positions and refills buffers, each step a
 * pass over the nodes below the root "S0". Every node carries a SoundChannel; a set's volume,
 * audible flag and paused flag scale or hold the channels below it. Load makes a channel Loaded,
 * Play makes it Fading, a finished fade makes it Playing, a stop with fade makes it Stopping, and
 * the end of that fade or of the last pass makes it Idle. Pausing releases the buffer, and
 * resuming rebuilds the source and stream from the time already played. Handlers return 1 when
 * done, 0 to be retried on the next tick, and a negative code that ends the engine.
 */
#include "sound/sound_system.hpp"

#include <algorithm>
#include <utility>

#include "sound/channel_stream.hpp"
#include "sound/sound_error.hpp"
#include "sound/sound_mappings.hpp"

namespace qalen::sound {

namespace {

constexpr std::string_view kRootName = "S0";

// The fade rate for a change of `delta` volume units over `ms` (no division for 0 ms).
std::int32_t fadeRateOf(std::int64_t delta, std::int32_t ms) {
    // Scaled by 1024 so slow fades keep a fraction: a change of 256 over 1000 ms gives 262144 /
    // 1000 = 262. For 0 ms the whole change is the rate, so the target is reached on the first
    // fade step.
    const std::int64_t scaled = delta * 1024;
    return static_cast<std::int32_t>(ms != 0 ? scaled / ms : scaled);
}

void startFade(SoundChannel& c, std::int32_t from, std::int64_t delta, std::uint32_t now) {
    c.fadeFrom = from;
    // The rate uses fadeTime, which the caller sets before this call.
    c.fadeRate = fadeRateOf(delta, c.fadeTime);
    c.fadeStartTime = now;
    c.fadeDone = false;
}

bool isSoundChannel(const ObjectNode& node) {
    // A channel is a node that is not a set and carries a record.
    return !node.isSet() && node.payload() != nullptr;
}

// True when the node and every set above it (below the root) are audible and none is paused by the script.
bool mayResume(const ObjectNode& node) {
    // The walk has the same upper bound as the one in effectiveVolume.
    for (const ObjectNode* n = &node; n && n->parent() && n->parent()->parent(); n = n->parent()) {
        const SoundChannel* c = n->payloadAs<SoundChannel>();
        // A level counts as audible only when its flag is exactly 1.
        if (c && (c->audible != 1 || c->paused != 0)) return false;
    }
    return true;
}

}  // namespace

SoundChannel& channelOf(ObjectNode& node) {
    // The record is created on first use, so every caller gets a record.
    if (SoundChannel* c = node.payloadAs<SoundChannel>()) return *c;
    node.setPayload(std::make_unique<SoundChannel>());
    return *node.payloadAs<SoundChannel>();
}

ObjectNode* SoundSystem::root() const {
    return tree_.find_node(kRootName, true);
}

int SoundSystem::effectiveVolume(const ObjectNode& node) {
    const SoundChannel* own = node.payloadAs<SoundChannel>();
    // A channel's own volume counts only while it is audible, clamped to 0..256; a node without a
    // record counts as full volume.
    std::int64_t v =
        own && own->audible == 1 ? std::clamp(own->volume, 0, kFullVolume) : (own ? 0 : kFullVolume);
    // Every set above the node counts, up to (not including) the root "S0".
    for (const ObjectNode* p = node.parent(); p && p->parent() && p->parent()->parent(); p = p->parent()) {
        const SoundChannel* set = p->payloadAs<SoundChannel>();
        const std::int64_t setVolume =
            set ? (set->audible == 1 ? std::clamp(set->volume, 0, kFullVolume) : 0) : kFullVolume;
        // Each level scales the volume with truncation; for example 128 under a set at 128 gives
        // 128 * 128 / 256 = 64, and the 64-bit product cannot overflow.
        v = v * setVolume / kFullVolume;
    }
    return static_cast<int>(v);
}

void SoundSystem::applyVolume(ObjectNode& node) {
    SoundChannel* c = node.payloadAs<SoundChannel>();
    // Nodes without a buffer, sets among them, are left unchanged.
    if (c && c->buffer) c->buffer.setVolume(volumeToCentibels(effectiveVolume(node)));
}

void SoundSystem::applyVolumeBelow(ObjectNode& set) {
    // A set's volume scales every channel below it, however deep, so each one is recomputed.
    forEachBelow(set, [&](ObjectNode& n) {
        applyVolume(n);
        return 0;
    });
}

void SoundSystem::applyPan(SoundChannel& c) {
    if (c.buffer) c.buffer.setPan(panToCentibels(c.pan));
}

void SoundSystem::applyFrequency(SoundChannel& c) {
    // The rate is based on the file's own sample rate.
    if (c.buffer) c.buffer.setFrequency(frequencyToRate(c.frequency, c.pcmFormat.samplesPerSecond));
}

void SoundSystem::silence(SoundChannel& c) {
    if (c.buffer) c.buffer.setVolume(kSilentCentibels);
}

void SoundSystem::stopChannel(SoundChannel& c) {
    silence(c);
    releaseChannel(c, false);
    c.state = ChannelState::Idle;
}

// ---- the tick ----

int SoundSystem::tick(std::uint32_t now) {
    ObjectNode* s0 = root();
    // Before start-up has made "S0" there is nothing to run.
    if (!s0) return 0;
    // Focus is handled first so that a pause is in place before queued operations run; the first
    // negative result ends the tick and is returned.
    handleFocus(now);
    if (const int r = queue_.process([&](const QueuedOp& e) { return handle(e, now); }); r < 0) return r;
    if (const int r = runFades(now); r < 0) return r;
    if (const int r = trackPositions(); r < 0) return r;
    return refillBuffers();
}

void SoundSystem::handleFocus(std::uint32_t now) {
    // The engine counts as away when it is suspended, or when its window is inactive and the game
    // does not run in the background.
    const bool away = host_.engineSuspended() || (!host_.runInBackground() && !host_.mainWindowActive());
    // The tree is walked only when the focus changes, so each switch pauses or resumes channels
    // once.
    if (away == focusPaused_) return;
    ObjectNode* s0 = root();
    // This is set before resuming because resumeChannel refuses while focusPaused_ is true.
    focusPaused_ = away;
    forEachBelow(*s0, [&](ObjectNode& n) {
        if (!isSoundChannel(n)) return 0;
        if (away) {
            pauseChannel(channelOf(n), now);
            return 0;
        }
        return resumeChannel(n, now);
    });
}

int SoundSystem::runFades(std::uint32_t now) {
    return forEachBelow(*root(), [&](ObjectNode& n) {
        SoundChannel* c = n.payloadAs<SoundChannel>();
        if (!c || (c->state != ChannelState::Fading && c->state != ChannelState::Stopping)) return 0;
        if (c->bufferPaused) {
            // The fade clock stands still while the channel is paused.
            c->fadeStartTime += now - c->pauseTime;
            c->pauseTime = now;
            return 0;
        }
        // Taken as a 32-bit difference so that elapsed time stays correct across a wrap of the
        // millisecond clock.
        const std::int64_t elapsed = static_cast<std::uint32_t>(now - c->fadeStartTime);
        // For fadeFrom 0, rate 262 and 500 ms elapsed, the volume is 131000 / 1024 + 0 = 127.
        std::int64_t v = elapsed * c->fadeRate / 1024 + c->fadeFrom;
        // Overshoot is clamped to the target and ends the fade; the direction comes from the
        // rate's sign, and a rate of 0 counts as rising.
        if ((c->fadeRate < 0 && v <= c->fadeTo) || (c->fadeRate >= 0 && v >= c->fadeTo)) {
            v = c->fadeTo;
            c->fadeDone = true;
        }
        c->volume = static_cast<std::int32_t>(v);
        applyVolume(n);
        if (!c->fadeDone) return 0;
        if (c->state == ChannelState::Fading) {
            c->state = ChannelState::Playing;
        } else {
            // A finished stop fade leaves the record at full volume for its next play.
            c->volume = c->fadeTo = c->previousVolume = kFullVolume;
            c->fadeFrom = 0;
            stopChannel(*c);
        }
        return 0;
    });
}

int SoundSystem::trackPositions() {
    return forEachBelow(*root(), [&](ObjectNode& n) {
        SoundChannel* c = n.payloadAs<SoundChannel>();
        if (!c || !c->isPlayingState() || c->bufferPaused || !c->buffer) return 0;
        // A channel whose last pass has completed is stopped here.
        if (trackPosition(*c) == PassProgress::LastPassComplete) stopChannel(*c);
        return 0;
    });
}

int SoundSystem::refillBuffers() {
    return forEachBelow(*root(), [&](ObjectNode& n) {
        SoundChannel* c = n.payloadAs<SoundChannel>();
        if (!c || !c->isPlayingState() || c->bufferPaused || !c->buffer) return 0;
        // A refill error ends the walk and the tick.
        return refillStream(*c);
    });
}

// ---- pause and resume ----

void SoundSystem::pauseChannel(SoundChannel& c, std::uint32_t now) {
    // Only a playing channel whose buffer has not already been released is paused.
    if (!c.isPlayingState() || c.bufferPaused) return;
    // The resume derives its start from playedBytes, so the cursor's way is taken before the
    // buffer is released.
    takeCursorWay(c);
    // A feeder that has wrapped already fed part of the next pass; the resume seeks inside the current pass,
    // so the wrap is undone or that pass would be lost.
    if (c.passEnd != 0) {
        // A feeder that loops forever (0) stays as it is; otherwise the pass it started is given
        // back.
        if (c.feederLoops != 0) c.feederLoops += 1;
        c.passEnd = 0;
        c.passLoopStart = 0;
    }
    releaseChannel(c, true);
    c.bufferPaused = true;
    c.pauseTime = now;
}

int SoundSystem::resumeChannel(ObjectNode& node, std::uint32_t now) {
    SoundChannel& c = channelOf(node);
    // A channel resumes only if a pause released its buffer, the focus is back, and neither it nor
    // any set above it is muted or paused by the script.
    if (!c.isPlayingState() || !c.bufferPaused || focusPaused_ || !mayResume(node)) return 0;
    (void)now;
    // For example, 88200 played bytes at 176400 bytes per second resume at 500 ms.
    c.startPosition =
        static_cast<std::int32_t>(c.bytesPerSecond > 0 ? c.playedBytes * 1000 / c.bytesPerSecond : 0);
    c.playedBytes = 0;
    c.lastPlayCursor = 0;
    c.carryLength = 0;
    c.silenceBytes = 0;
    if (const int r = prepareSource(c, mixer_, true); r < 0) return r;
    // A start at or past the end plays from the beginning.
    if (c.startPosition >= c.endPosition) c.startPosition = 0;
    c.bufferPaused = false;
    // The volume returns straight to the fade target.
    c.volume = c.fadeTo;
    applyVolume(node);
    applyPan(c);
    applyFrequency(c);
    return startStream(c);
}

int SoundSystem::pauseNode(ObjectNode& node, bool pause, std::uint32_t now) {
    auto one = [&](ObjectNode& n) {
        if (!isSoundChannel(n)) return 0;
        if (pause) {
            pauseChannel(channelOf(n), now);
            return 0;
        }
        return resumeChannel(n, now);
    };
    // A channel is handled by itself; a set applies the pause or resume to every channel below it.
    if (!node.isSet()) return one(node);
    return forEachBelow(node, one);
}

// ---- the queue's operations ----

int SoundSystem::handle(const QueuedOp& e, std::uint32_t now) {
    ObjectNode& node = *e.node;
    SoundChannel& c = channelOf(node);
    // Most setters change an idle channel's record only when it is not idle.
    const bool active = c.state != ChannelState::Idle;
    switch (e.op) {
        case SoundOp::Load:
            return opLoad(node, e.nameText());
        case SoundOp::Play:
            return opPlay(node, e.value, now);
        case SoundOp::Pause:
            // The flag is stored on sets too, so mayResume sees it for the channels below them.
            c.paused = static_cast<std::uint8_t>(e.value);
            if (const int r = pauseNode(node, e.value != 0, now); r < 0) return r;
            return 1;
        case SoundOp::StopWithFade:
            opStopWithFade(c, e.value, now);
            return 1;
        case SoundOp::SetVolume:
            // All three fields are set so that a later fade or resume starts from this volume.
            c.volume = c.previousVolume = c.fadeTo = e.value;
            if (node.isSet())
                applyVolumeBelow(node);
            else
                applyVolume(node);
            return 1;
        case SoundOp::SetFadeTarget:
            // previousVolume keeps the old target; opPlay while Fading and opStopWithFade read it.
            c.previousVolume = c.fadeTo;
            c.fadeTo = e.value;
            return 1;
        case SoundOp::SetFeederLoops:
            if (active) c.feederLoops = e.value;
            return 1;
        case SoundOp::SetEnd:
            if (active)
                c.endPosition = static_cast<std::int32_t>(std::min<std::int64_t>(e.value, c.duration));
            return 1;
        case SoundOp::SetStart:
            // A start beyond the sound is replaced by 0; the loop start below follows the same
            // rule.
            if (active) c.startPosition = e.value < c.duration ? e.value : 0;
            return 1;
        case SoundOp::SetLoopStart:
            if (active) c.loopStart = e.value < c.duration ? e.value : 0;
            return 1;
        case SoundOp::SetPan:
            if (active) {
                c.pan = e.value;
                applyPan(c);
            }
            return 1;
        case SoundOp::SetFrequency:
            if (active) {
                c.frequency = e.value;
                applyFrequency(c);
            }
            return 1;
        case SoundOp::None:
            return 1;
        case SoundOp::StopNow:
            if (active) {
                // Clearing the name makes a later Play of this idle channel do nothing.
                c.fileName.clear();
                stopChannel(c);
            }
            return 1;
    }
    return 1;
}

int SoundSystem::opLoad(ObjectNode& node, std::string_view name) {
    SoundChannel& c = channelOf(node);
    // A busy channel is stopped and 0 is returned, so the same Load runs again on the next tick
    // once the channel is idle.
    if (c.state != ChannelState::Idle) {
        stopChannel(c);
        return 0;
    }
    c.fileName.assign(name);
    c.feederLoops = 0;
    c.nextHalf = 1;
    c.pan = c.frequency = kCentre;
    c.startPosition = c.loopStart = c.endPosition = 0;
    c.playedBytes = 0;
    c.passLoopStart = c.passEnd = 0;
    // The placeholder channel is recognised by its order.
    if (const int r = loadSource(c, host_, mixer_, node.order() == kPlaceholderOrder); r < 0) return r;
    c.state = ChannelState::Loaded;
    return 1;
}

int SoundSystem::opPlay(ObjectNode& node, std::int32_t fadeTime, std::uint32_t now) {
    SoundChannel& c = channelOf(node);
    c.fadeTime = fadeTime;
    switch (c.state) {
        case ChannelState::Idle:
            if (c.fileName.empty()) return 1;
            if (const int r = loadSource(c, host_, mixer_, node.order() == kPlaceholderOrder); r < 0)
                return r;
            // An idle channel that has just loaded continues as Loaded.
            [[fallthrough]];
        case ChannelState::Loaded: {
            c.bufferPaused = false;
            c.playedBytes = 0;
            c.passesPlayed = 0;
            c.silenceBytes = 0;
            if (const int r = startStream(c); r < 0) return r;
            // The channel starts silent at volume 0 and fades up to fadeTo over fadeTime; with 0
            // ms it reaches fadeTo on the next fade step.
            silence(c);
            applyPan(c);
            applyFrequency(c);
            c.volume = 0;
            startFade(c, 0, c.fadeTo, now);
            c.state = ChannelState::Fading;
            return 1;
        }
        case ChannelState::Fading:
            // Already fading: the fade restarts from the current volume and changes by the gap
            // between the new target and the old one.
            startFade(c, c.volume, std::int64_t{c.fadeTo} - c.previousVolume, now);
            return 1;
        case ChannelState::Playing:
            startFade(c, c.volume, std::int64_t{c.fadeTo} - c.volume, now);
            c.state = ChannelState::Fading;
            return 1;
        case ChannelState::Stopping:
            // Stopped at once and started again from the beginning, fading in to where the stop began.
            std::swap(c.fadeFrom, c.fadeTo);
            stopChannel(c);
            return 0;
    }
    return 1;
}

void SoundSystem::opStopWithFade(SoundChannel& c, std::int32_t fadeTime, std::uint32_t now) {
    if (!c.isPlayingState()) return;
    c.fadeTime = fadeTime;
    // The stop fade's rate comes from the level being left: volume 200 with fadeTime 1000 gives
    // -200 * 1024 / 1000 = -204, reaching 0 after about 1004 ms.
    const std::int32_t from = c.state == ChannelState::Fading ? c.previousVolume : c.volume;
    c.fadeTo = 0;
    startFade(c, c.volume, -std::int64_t{from}, now);
    c.state = ChannelState::Stopping;
}

void SoundSystem::releaseAll() {
    ObjectNode* s0 = root();
    if (!s0) return;
    forEachBelow(*s0, [&](ObjectNode& n) {
        SoundChannel* c = n.payloadAs<SoundChannel>();
        if (!c) return 0;
        if (c->isPlayingState() && c->buffer) {
            const int parentVolume = n.parent() ? effectiveVolume(*n.parent()) : kFullVolume;
            // A playing channel is first set to the level (parent volume * 2 / 256); a parent at
            // full volume gives level 2, which is -8428 centibels.
            c->buffer.setVolume(volumeToCentibels(parentVolume * 2 / kFullVolume));
            c->state = ChannelState::Idle;
        }
        // Every node with a record is released, whether it was playing or not.
        releaseChannel(*c, false);
        return 0;
    });
}

}  // namespace qalen::sound
