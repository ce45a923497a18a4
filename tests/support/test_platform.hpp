// A minimal platform for engine tests (virtual clock, windows that keep their state, injectable input) and a
// message sink that records everything.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/message_sink.hpp"
#include "platform/platform.hpp"
#include "support/virtual_clock.hpp"

namespace qalen::test {

// Windows that only keep their state.
class FakeDisplay : public platform::Display {
  public:
    bool createWindow(int index, const std::string& title, int width, int height,
                      const platform::WindowStyle& style) override {
        if (failCreate) return false;
        auto& w = windows[index];
        w = platform::WindowState{};
        w.created = true;
        w.title = title;
        w.clientWidth = width;
        w.clientHeight = height;
        w.style = style;
        return true;
    }
    void destroyWindow(int index) override { windows[index] = platform::WindowState{}; }
    void setTitle(int index, const std::string& title) override { windows[index].title = title; }
    void setClientSize(int index, int width, int height) override {
        windows[index].clientWidth = width;
        windows[index].clientHeight = height;
    }
    void setPosition(int index, int x, int y) override {
        windows[index].x = x;
        windows[index].y = y;
    }
    void setStyle(int index, const platform::WindowStyle& style) override { windows[index].style = style; }
    void show(int index, bool visible) override { windows[index].visible = visible; }
    void activate(int index) override { windows[index].active = true; }
    void minimize(int index) override { windows[index].minimized = true; }
    bool setFullScreen(int, bool, const platform::DisplayMode*) override { return false; }
    platform::WindowState state(int index) const override { return windows[index]; }
    void present(int, const std::uint8_t*, int, int, int, int, int) override {}
    std::vector<platform::MonitorInfo> monitors() const override { return {platform::MonitorInfo{}}; }
    std::vector<platform::DisplayMode> displayModes() const override { return {}; }
    void setCursorVisible(bool visible) override { cursorVisible = visible; }
    void setCursorPosition(int, int, int) override {}

    platform::WindowState windows[platform::kMaxWindows];
    bool cursorVisible = true;
    bool failCreate = false;
};

// Input that tests queue events into and set key and mouse state on.
class FakeInput : public platform::Input {
  public:
    bool poll(platform::InputEvent& event) override {
        if (events.empty()) return false;
        event = events.front();
        events.erase(events.begin());
        return true;
    }
    bool keyDown(int vk) const override { return vk >= 0 && vk < 256 && keys[vk]; }
    void mousePosition(int window, int& x, int& y) const override {
        x = mouse[window][0];
        y = mouse[window][1];
    }
    std::uint32_t mouseButtons() const override { return 0; }
    int joystickCount() const override { return 0; }

    std::vector<platform::InputEvent> events;
    bool keys[256] = {};
    int mouse[platform::kMaxWindows][2] = {};
};

class TestPlatform : public platform::Platform {
  public:
    explicit TestPlatform(std::uint64_t clockStartMs = 10000) {
        auto ownedClock = std::make_unique<VirtualClock>(clockStartMs);
        virtualClock = ownedClock.get();
        clock = std::move(ownedClock);
        auto ownedDisplay = std::make_unique<FakeDisplay>();
        fakeDisplay = ownedDisplay.get();
        display = std::move(ownedDisplay);
        auto ownedInput = std::make_unique<FakeInput>();
        fakeInput = ownedInput.get();
        input = std::move(ownedInput);
    }
    bool headless() const override { return true; }
    void fallbackMessageBox(const std::string& caption, const std::string& text) override {
        fallbackMessages.emplace_back(caption, text);
    }

    VirtualClock* virtualClock = nullptr;
    FakeDisplay* fakeDisplay = nullptr;
    FakeInput* fakeInput = nullptr;
    std::vector<std::pair<std::string, std::string>> fallbackMessages;
};

class RecordingSink : public MessageSink {
  public:
    void numberedError(const ReportedError& error) override { errors.push_back(error); }
    void message(const ShownMessage& message) override { messages.push_back(message); }

    std::vector<ReportedError> errors;
    std::vector<ShownMessage> messages;
};

}  // namespace qalen::test
