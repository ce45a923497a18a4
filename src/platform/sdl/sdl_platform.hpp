// The desktop backend: SDL2 for windows, input, sound and the clipboard, POSIX for the rest.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.hpp"

namespace qalen::platform {

// Nullptr, with `whyNot` set, when no display can be opened (no DISPLAY or WAYLAND_DISPLAY, or SDL's video
// fails to start).
std::unique_ptr<Platform> makeSdlPlatform(std::string& whyNot);

}  // namespace qalen::platform
