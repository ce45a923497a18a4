// The four script timers: each counts milliseconds from its base while its running switch is set and stands
// at the time it was stopped otherwise. Start-up sets every base to the current time; the screen-settings
// command switches them; a pause of the engine moves the bases of the running ones forward, so the paused
// time is not counted.
#pragma once

#include <array>
#include <cstdint>

namespace qalen {

struct ScriptTimer {
    std::uint8_t running = 1;
    std::uint32_t base = 0;       // a timeGetTime value
    std::uint64_t stoppedAt = 0;  // 0 while running
};

struct ScriptTimers {
    static constexpr int kCount = 4;
    std::array<ScriptTimer, kCount> timers{};

    void resetBases(std::uint32_t now) {
        for (ScriptTimer& t : timers) t.base = now;
    }
    // Timer 1..4 as scripts read it; 0 for another number. The difference is taken on the 32-bit clock, so a
    // wrap of timeGetTime does not disturb it.
    std::int64_t value(int timer, std::uint32_t now) const {
        if (timer < 1 || timer > kCount) return 0;
        const ScriptTimer& t = timers[static_cast<std::size_t>(timer - 1)];
        const std::uint32_t end = t.running ? now : static_cast<std::uint32_t>(t.stoppedAt);
        return static_cast<std::uint32_t>(end - t.base);
    }
    // The engine was paused for `duration` milliseconds: running timers do not count it.
    void skipPausedTime(std::uint32_t duration) {
        for (ScriptTimer& t : timers)
            if (t.running) t.base += duration;
    }
};

}  // namespace qalen
