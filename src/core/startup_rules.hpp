// The small decisions of start-up, kept apart from the sequence so each can be tested on its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/engine_globals.hpp"

namespace qalen {

// The name of a single-instance lock: the path with every '\' turned into ':' (double-byte characters are
// skipped as pairs, so a trail byte 0x5C stays).
std::string lockNameFromPath(std::string_view path);

// args[0] = the program path, args[1..8] = the first eight arguments; the rest are dropped, absent ones
// empty.
std::array<std::string, kScriptArgCount> scriptArgs(const std::string& exePath,
                                                    const std::vector<std::string>& arguments);

// A refresh rate below 60 Hz is stored as -1.
constexpr std::int32_t storedDesktopRefresh(int hz) {
    return hz < 60 ? -1 : hz;
}

struct ViewSize {
    int width = 0, height = 0;
};
// The main window's first view size: the configured size, or half the desktop in each direction separately
// when the configured size does not fit the desktop; the desktop size itself in screen-saver mode.
ViewSize initialViewSize(int configuredWidth, int configuredHeight, int desktopWidth, int desktopHeight,
                         bool screenSaver);

// What the arguments ask of an executable that carries the screen-saver flag. The count includes the program.
enum class ScreenSaverStart {
    Run,          // normal start-up (for example "/s"), in screen-saver mode
    Preview,      // "/p HWND": a preview inside a parent window
    EndAtOnce,    // "/a"
    ShowInfoBox,  // "/c", or no argument: the information box, then the end
};
ScreenSaverStart screenSaverStart(const std::array<std::string, kScriptArgCount>& args, int argumentCount);

}  // namespace qalen
