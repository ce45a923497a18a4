#include "core/frame_pacing.hpp"

#include "core/engine.hpp"

namespace qalen {

std::uint32_t nextFrameInterval(std::uint32_t& accu, std::int32_t framesPerSecond) {
    const std::uint32_t rate = framesPerSecond > 0 ? static_cast<std::uint32_t>(framesPerSecond) : 1u;
    accu = (accu & 0xFFFFu) + (1000u << 16) / rate;
    return accu >> 16;
}

bool waitFrameInterval(Engine& engine) {
    EngineGlobals& g = engine.globals;
    platform::Clock& clock = *engine.platform.clock;

    const std::uint32_t interval = nextFrameInterval(g.frameIntervalAccu, g.framesPerSecond);
    const std::uint32_t now = clock.timeGetTime();
    g.frameStartTime = now;
    // Unsigned on purpose: a reference time in the future (after a late frame) wraps to a huge value, which
    // the rules below treat as dropped lateness, so the next frame runs at once and the reference restarts.
    const std::uint32_t elapsed = now - g.lastFrameTime;
    // The character-animation player's clock would run here with `elapsed`; that plug-in is never available.

    g.pacingWait = 1;
    bool skipNext = false;
    if (elapsed < interval) {
        clock.sleepMs(interval - elapsed);
        g.lastFrameTime += interval;
        g.frameStartTime = clock.timeGetTime();
    } else {
        std::uint32_t late = elapsed - interval;
        if (late >= kDroppedLatenessMs) late = 0;
        // interval is at most 1000 here, so 3 * interval cannot overflow.
        skipNext = late >= 3u * interval && g.frameSkipEnabled != 0;
        g.lastFrameTime = now + late;
        g.frameStartTime = now + late;
    }
    // The frame cycle runs on the main thread, so no window procedure can be busy while it paces: the wait
    // for `windowBusy` of a separate frame thread never applies.
    g.pacingWait = 0;
    return skipNext;
}

}  // namespace qalen
