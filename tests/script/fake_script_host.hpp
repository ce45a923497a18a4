// A ScriptHost with a clock that stands still until a test moves it, and that records what the machine asks
// of the engine: quit and rerun requests, frame rates, pauses, message boxes ("caption|text") and questions.
// The test rig and the script benchmarks run the machine on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "script/script_host.hpp"

namespace qalen::test {

class FakeScriptHost : public ScriptHost {
  public:
    std::uint32_t timeGetTime() override { return static_cast<std::uint32_t>(now); }
    std::uint64_t milliseconds() override { return now; }
    bool quitting() override { return quit || errorStop; }
    void requestQuit() override { quit = true; }
    std::uint64_t threadPassCount() override { return passes; }
    bool rerunRequested() override { return rerun; }
    void requestRerun() override { rerun = true; }
    void emptyMessage() override { ++messageResets; }
    void setFramesPerSecond(std::int64_t v) override { fps = v; }
    void setFrameSkip(std::int64_t v) override { frameSkip = v; }
    int mainWindowWidth() override { return 640; }
    int mainWindowHeight() override { return 480; }
    bool scriptsPaused() override { return paused; }
    bool waitWhilePaused() override {
        ++pauseWaits;
        paused = false;
        return stopWhilePaused;
    }
    bool developmentMode() override { return development; }
    std::optional<CursorPoint> cursorPosition() override {
        if (cursorPath.empty()) return std::nullopt;
        CursorPoint p = cursorPath[cursorStep % cursorPath.size()];
        ++cursorStep;
        return p;
    }
    CursorPoint desktopSize() override { return {1920, 1080}; }
    bool askYesNo(const std::string&, const std::string& text) override {
        questions.push_back(text);
        return answerYes;
    }
    void showMessage(const std::string& caption, const std::string& text) override {
        messages.push_back(caption + "|" + text);
    }

    std::uint64_t now = 10000;
    bool quit = false;
    bool errorStop = false;
    std::uint64_t passes = 0;
    bool rerun = false;
    int messageResets = 0;
    std::int64_t fps = 60;
    std::int64_t frameSkip = 1;
    bool paused = false;
    bool stopWhilePaused = false;
    int pauseWaits = 0;
    bool development = false;
    std::vector<CursorPoint> cursorPath;
    std::size_t cursorStep = 0;
    bool answerYes = false;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
};

}  // namespace qalen::test
