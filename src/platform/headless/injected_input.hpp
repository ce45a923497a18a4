// Headless input: events that tests (or a replay) push in, delivered in the order pushed once they are due.
// An event may wait for a frame number or a virtual time; the key, mouse and joystick state follows the
// events as they are delivered, like the state a real window system reports.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>

#include "platform/clock.hpp"
#include "platform/display.hpp"
#include "platform/input.hpp"

namespace qalen::platform {

class InjectedInput final : public Input {
  public:
    explicit InjectedInput(Clock& clock) : clock_(clock) {}

    // Queues an event for the next poll.
    void push(const InputEvent& event);
    // Queues an event that is held back until frame `frameCount` has started.
    void pushAtFrame(std::uint64_t frameCount, const InputEvent& event);
    // Queues an event that is held back until the clock reads `clockMs`.
    void pushAtTime(std::uint64_t clockMs, const InputEvent& event);
    std::size_t pending() const { return queue_.size(); }

    bool poll(InputEvent& event) override;
    bool keyDown(int virtualKey) const override;
    void mousePosition(int window, int& x, int& y) const override;
    std::uint32_t mouseButtons() const override { return mouseButtons_; }
    int joystickCount() const override { return static_cast<int>(joysticks_.size()); }
    void frameStarted(std::uint64_t frameCount) override { frame_ = frameCount; }

  private:
    struct Scheduled {
        InputEvent event;
        std::optional<std::uint64_t> frame;
        std::optional<std::uint64_t> clockMs;
    };
    void apply(const InputEvent& event);

    Clock& clock_;
    std::deque<Scheduled> queue_;
    std::uint64_t frame_ = 0;
    std::array<bool, 256> keys_{};
    std::array<std::array<int, 2>, kMaxWindows> mouse_{};
    std::uint32_t mouseButtons_ = 0;
    std::set<int> joysticks_;
};

}  // namespace qalen::platform
