// Headless windows: their state as the engine set it and a client-area picture that receives every present,
// for tests and screenshots. One fake monitor and a fixed list of display modes.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/display.hpp"

namespace qalen::platform {

struct HeadlessScreen {
    MonitorInfo monitor;  // the one monitor
    std::vector<DisplayMode> modes{{640, 480, 32, 60},  {800, 600, 32, 60},   {1024, 768, 32, 60},
                                   {1280, 720, 32, 60}, {1280, 1024, 32, 60}, {1920, 1080, 32, 60}};
    bool fullScreenFails = false;  // makes every switch to full screen fail
    // The answers to the yes/no questions, in order; a question asked when none is left is answered yes.
    std::deque<bool> answers;
};

class HeadlessDisplay final : public Display {
  public:
    explicit HeadlessDisplay(HeadlessScreen screen) : screen_(std::move(screen)) {}

    bool createWindow(int index, const std::string& titleUtf8, int clientWidth, int clientHeight,
                      const WindowStyle& style) override;
    void destroyWindow(int index) override;
    void setTitle(int index, const std::string& titleUtf8) override;
    void setClientSize(int index, int width, int height) override;
    void setPosition(int index, int x, int y) override;
    void setStyle(int index, const WindowStyle& style) override;
    void show(int index, bool visible) override;
    void activate(int index) override;
    void minimize(int index) override;
    bool setFullScreen(int index, bool fullScreen, const DisplayMode* mode) override;
    WindowState state(int index) const override;
    void present(int index, const std::uint8_t* bgra, int width, int height, int stride, int x,
                 int y) override;
    BgraImage lastFrame(int index) const override;
    std::vector<MonitorInfo> monitors() const override { return {screen_.monitor}; }
    std::vector<DisplayMode> displayModes() const override { return screen_.modes; }
    bool askYesNo(int index, const std::string& captionUtf8, const std::string& textUtf8) override;
    void setCursorVisible(bool visible) override { cursorVisible_ = visible; }
    void setCursorPosition(int index, int x, int y) override;

    // For tests.
    int presentCount(int index) const;
    bool cursorVisible() const { return cursorVisible_; }
    // The last cursor move the engine asked for: window index, client x and y.
    struct CursorMove {
        int window = -1, x = 0, y = 0;
    };
    CursorMove lastCursorMove() const { return cursorMove_; }
    // Every question asked: caption and text (UTF-8).
    struct Question {
        std::string caption, text;
    };
    const std::vector<Question>& questions() const { return questions_; }
    void addAnswer(bool yes) { screen_.answers.push_back(yes); }

  private:
    struct Window {
        WindowState state;
        BgraImage frame;
        int presents = 0;
    };
    Window* find(int index);
    const Window* find(int index) const;

    HeadlessScreen screen_;
    std::array<Window, kMaxWindows> windows_{};
    bool cursorVisible_ = true;
    CursorMove cursorMove_;
    std::vector<Question> questions_;
};

}  // namespace qalen::platform
