// Windows on the screen. Main thread only.
//
// The engine composes every picture itself and scales it itself; the backend shows a BGRA rectangle 1:1 at a
// position in a window's client area and never filters. Dialogs, menus and message boxes are drawn by the
// engine, not by the platform; the only platform dialog is the fallback for failures before any window
// exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qalen::platform {

inline constexpr int kMaxWindows = 4;

struct WindowStyle {
    bool caption = true;
    bool resizable = false;
    bool topMost = false;
    bool borderless = false;
};

struct WindowState {
    bool created = false;
    bool visible = false;
    bool active = false;
    bool minimized = false;
    bool fullScreen = false;
    int x = 0, y = 0;  // client area position on the desktop
    int clientWidth = 0, clientHeight = 0;
    std::string title;  // UTF-8
    WindowStyle style;
};

// A picture in memory: 32-bit pixels, bytes B, G, R, A, rows top-down.
struct BgraImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // width * height, little-endian BGRA
};

struct MonitorInfo {
    int x = 0, y = 0, width = 1920, height = 1080;
    int workX = 0, workY = 0, workWidth = 1920, workHeight = 1040;
    int bitsPerPixel = 32, refreshHz = 60;
    bool primary = true;
};

struct DisplayMode {
    int width = 0, height = 0, bitsPerPixel = 32, refreshHz = 60;
};

class Display {
  public:
    virtual ~Display() = default;

    // False when the backend cannot show windows (the caller then reports it).
    virtual bool createWindow(int index, const std::string& titleUtf8, int clientWidth, int clientHeight,
                              const WindowStyle& style) = 0;
    virtual void destroyWindow(int index) = 0;
    virtual void setTitle(int index, const std::string& titleUtf8) = 0;
    virtual void setClientSize(int index, int width, int height) = 0;
    virtual void setPosition(int index, int x, int y) = 0;
    virtual void setStyle(int index, const WindowStyle& style) = 0;
    virtual void show(int index, bool visible) = 0;
    virtual void activate(int index) = 0;
    virtual void minimize(int index) = 0;
    virtual bool setFullScreen(int index, bool fullScreen, const DisplayMode* mode) = 0;
    virtual WindowState state(int index) const = 0;

    // Copies `width` x `height` BGRA pixels (stride in bytes) to client position (x, y) and shows them.
    virtual void present(int index, const std::uint8_t* bgra, int width, int height, int stride, int x,
                         int y) = 0;
    // What the window's client area shows: everything presented so far, black where nothing was (screenshots,
    // tests). Empty when the window does not exist.
    virtual BgraImage lastFrame(int index) const = 0;

    virtual std::vector<MonitorInfo> monitors() const = 0;
    virtual std::vector<DisplayMode> displayModes() const = 0;

    // Asks a yes/no question in the platform's own box, until the engine draws its own dialogs; true for yes.
    // Texts are UTF-8. A display that cannot ask answers yes: the player's request goes ahead.
    virtual bool askYesNo(int index, const std::string& captionUtf8, const std::string& textUtf8) {
        (void)index;
        (void)captionUtf8;
        (void)textUtf8;
        return true;
    }

    virtual void setCursorVisible(bool visible) = 0;
    virtual void setCursorPosition(int index, int x, int y) = 0;
};

}  // namespace qalen::platform
