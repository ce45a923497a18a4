// The operating-system code scripts see, derived from a Windows build number.
#pragma once

#include <cstdint>

namespace qalen {

// 1..4 Windows 95 family, 12..30 NT and 2000 betas, 40..60 2000/XP/2003, 65..91 Vista to 8.1; 255 unknown.
std::uint8_t osVersionCodeForBuild(int buildNumber);

// Codes 1..19 are systems the engine refuses to start on.
constexpr bool osVersionTooOld(std::uint8_t code) {
    return code >= 1 && code <= 19;
}

}  // namespace qalen
