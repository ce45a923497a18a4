// The wait budget: how much clock time a run may spend before every wait loop gives up.
//
// A run with a frame limit may take at most one second of clock time per frame (the longest interval the
// pacing ever waits), so a script stuck in a wait, a dialog nobody answers or a compiler that never finishes
// cannot hang a headless run: the loops see the budget run out and the run ends with its report.
#pragma once

#include <cstdint>
#include <optional>

namespace qalen {

class WaitBudget {
  public:
    static constexpr std::uint64_t kMsPerFrame = 1000;

    // No limit: interactive runs wait as long as the player does.
    WaitBudget() = default;
    WaitBudget(std::uint64_t startMs, std::optional<std::uint64_t> frameLimit) {
        if (!frameLimit) return;
        const std::uint64_t room = (UINT64_MAX - startMs) / kMsPerFrame;
        deadlineMs_ = *frameLimit > room ? UINT64_MAX : startMs + *frameLimit * kMsPerFrame;
    }

    bool limited() const { return deadlineMs_.has_value(); }
    bool exhausted(std::uint64_t nowMs) const { return deadlineMs_ && nowMs >= *deadlineMs_; }

  private:
    std::optional<std::uint64_t> deadlineMs_;
};

}  // namespace qalen
