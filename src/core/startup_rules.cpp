/*
 * These helpers make start-up's small decisions: a lock name from a path, the script argument
 * array, the first view size, and the screen-saver mode from the arguments. None of them touches
 * engine state.
 */
#include "core/startup_rules.hpp"

#include <algorithm>

#include "base/cp932.hpp"

namespace qalen {

std::string lockNameFromPath(std::string_view path) {
    std::string out(path);
    for (std::size_t i = 0; i < out.size();) {
        // Stepping by whole characters, "C:\Game\q.exe" becomes "C::Game:q.exe".
        const std::size_t length = cp932::charLength(out, i);
        if (length == 1 && out[i] == '\\') out[i] = ':';
        i += length;
    }
    return out;
}

std::array<std::string, kScriptArgCount> scriptArgs(const std::string& exePath,
                                                    const std::vector<std::string>& arguments) {
    std::array<std::string, kScriptArgCount> args;
    args[0] = exePath;
    // The bound stops at the array's end, so extra arguments are dropped and slots with no
    // argument stay empty.
    for (std::size_t i = 0; i + 1 < args.size() && i < arguments.size(); ++i) args[i + 1] = arguments[i];
    return args;
}

ViewSize initialViewSize(int configuredWidth, int configuredHeight, int desktopWidth, int desktopHeight,
                         bool screenSaver) {
    if (screenSaver) return {desktopWidth, desktopHeight};
    // If either dimension is too large, both are halved: a configured 1024x600 on a 1280x540
    // desktop gives 640x270.
    if (configuredWidth > desktopWidth || configuredHeight > desktopHeight)
        return {desktopWidth / 2, desktopHeight / 2};
    return {configuredWidth, configuredHeight};
}

ScreenSaverStart screenSaverStart(const std::array<std::string, kScriptArgCount>& args, int argumentCount) {
    auto is = [&](int index, std::string_view a, std::string_view b) {
        return cp932::equalsIgnoreAsciiCase(args[index], a) || cp932::equalsIgnoreAsciiCase(args[index], b);
    };
    // The checks run in this order with exact counts, so "/P 123" (count 3) is Preview, but "/p"
    // alone (count 2) falls through to Run, as does "/c x" (count 3).
    if (argumentCount == 3 && is(1, "/p", "-p")) return ScreenSaverStart::Preview;
    if (argumentCount >= 2 && is(1, "/a", "/a")) return ScreenSaverStart::EndAtOnce;
    if (argumentCount == 2 && is(1, "/c", "/c")) return ScreenSaverStart::ShowInfoBox;
    if (argumentCount <= 1) return ScreenSaverStart::ShowInfoBox;
    return ScreenSaverStart::Run;
}

}  // namespace qalen
