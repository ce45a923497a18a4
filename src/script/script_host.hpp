// What the script machine needs from the rest of the engine: the clock, the frame cycle's flags, the pause
// state of the main window, the message text, the frame rate and direct messages.
//
// The engine implements it over its own state; tests give a small fake. Everything here runs on the thread
// that runs the frame cycle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qalen {

struct CursorPoint {
    int x = 0;
    int y = 0;
};

class ScriptHost {
  public:
    virtual ~ScriptHost() = default;

    // The millisecond clock scripts see (wraps like timeGetTime) and the same clock without the wrap, which
    // internal deadlines use.
    virtual std::uint32_t timeGetTime() = 0;
    virtual std::uint64_t milliseconds() = 0;

    // True once any source asked the engine to end (error stop, end command, window close).
    virtual bool quitting() = 0;
    // Ends the engine after the current frame; no error report can take this back.
    virtual void requestQuit() = 0;
    // The pass counter of the frame cycle (counted before each pass) and its rerun request.
    virtual std::uint64_t threadPassCount() = 0;
    virtual bool rerunRequested() = 0;
    virtual void requestRerun() = 0;

    // Pause bookkeeping of the main window: the update runs once per pass. While `scriptsPaused()`, each
    // instruction first waits in `waitWhilePaused()`, which pumps messages until the pause ends (false) or
    // the engine must stop (true: the thread yields).
    virtual void updatePauseState() {}
    virtual bool scriptsPaused() { return false; }
    virtual bool waitWhilePaused() { return false; }

    // The message text is emptied when a thread marked by the close-message command runs again.
    virtual void emptyMessage() {}

    // Frame rate command: frames per second (the frame timing restarts now) and the frame-skip switch.
    virtual void setFramesPerSecond(std::int64_t framesPerSecond) = 0;
    virtual void setFrameSkip(std::int64_t enabled) = 0;

    // Size of the main window's client area, for the arguments checked against it.
    virtual int mainWindowWidth() = 0;
    virtual int mainWindowHeight() = 0;

    // Development mode's escape from endless script loops: the cursor position on the desktop, the desktop
    // size, and a yes/no question to the developer.
    virtual bool developmentMode() { return false; }
    virtual std::optional<CursorPoint> cursorPosition() { return std::nullopt; }
    virtual CursorPoint desktopSize() { return {}; }
    virtual bool askYesNo(const std::string& caption, const std::string& text) {
        (void)caption;
        (void)text;
        return false;
    }

    // A direct message box (not a numbered error): engine text.
    virtual void showMessage(const std::string& caption, const std::string& text) = 0;
};

}  // namespace qalen
