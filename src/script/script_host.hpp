// What the script machine needs from the rest of the engine, in roles: the clock, the frame cycle's flags,
// the pause state of the main window, the development-mode escape, and what it shows or asks of the screen.
//
// Everything here runs on the thread that runs the frame cycle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qalen {

struct CursorPoint {
    int x = 0;
    int y = 0;
};

// The clock scripts see (wraps like timeGetTime) and the same clock without the wrap, which internal
// deadlines use.
class ScriptClock {
  public:
    virtual ~ScriptClock() = default;
    virtual std::uint32_t timeGetTime() = 0;
    virtual std::uint64_t milliseconds() = 0;
};

// The frame cycle's flags and settings that the machine reads and sets.
class FrameControl {
  public:
    virtual ~FrameControl() = default;
    // True once any source asked the engine to end (error stop, end command, window close).
    virtual bool quitting() = 0;
    // Ends the engine after the current frame; no error report can take this back.
    virtual void requestQuit() = 0;
    // The pass counter of the frame cycle (counted before each pass) and its rerun request.
    virtual std::uint64_t threadPassCount() = 0;
    virtual bool rerunRequested() = 0;
    virtual void requestRerun() = 0;
    // Frame rate command: frames per second (the frame timing restarts now) and the frame-skip switch.
    virtual void setFramesPerSecond(std::int64_t framesPerSecond) = 0;
    virtual void setFrameSkip(std::int64_t enabled) = 0;
};

// Pause bookkeeping of the main window: the update runs once per pass. While `scriptsPaused()`, each
// instruction first waits in `waitWhilePaused()`, which pumps messages until the pause ends (false) or the
// engine must stop (true: the thread yields).
class PauseControl {
  public:
    virtual ~PauseControl() = default;
    virtual void updatePauseState() {}
    virtual bool scriptsPaused() { return false; }
    virtual bool waitWhilePaused() { return false; }
};

// Development mode's escape from endless script loops: the cursor position on the desktop, the desktop size,
// and a yes/no question to the developer.
class DevelopmentEscape {
  public:
    virtual ~DevelopmentEscape() = default;
    virtual bool developmentMode() { return false; }
    virtual std::optional<CursorPoint> cursorPosition() { return std::nullopt; }
    virtual CursorPoint desktopSize() { return {}; }
    virtual bool askYesNo(const std::string& caption, const std::string& text) {
        (void)caption;
        (void)text;
        return false;
    }
};

// What the machine shows or asks of the screen: direct message boxes (not numbered errors; engine text), the
// message text that a thread marked by the close-message command empties when it runs again, and the size of
// the main window's client area, which some arguments are checked against.
class ScreenAccess {
  public:
    virtual ~ScreenAccess() = default;
    virtual void showMessage(const std::string& caption, const std::string& text) = 0;
    virtual void emptyMessage() {}
    virtual int mainWindowWidth() = 0;
    virtual int mainWindowHeight() = 0;
};

// Everything the machine needs of the engine, as one object the engine implements over its own state (tests
// give a small fake). Parts of the machine that need only one role take that role.
class ScriptHost : public ScriptClock,
                   public FrameControl,
                   public PauseControl,
                   public DevelopmentEscape,
                   public ScreenAccess {};

}  // namespace qalen
