// The qalen command line: `qalen [options] [GAME_FOLDER] [-- args for the scripts]`. These options are how
// tests, CI and game authors drive the engine without a display; keep them stable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/virtual_clock.hpp"
#include "platform/host_path.hpp"
#include "platform/system_info.hpp"

namespace qalen {

inline constexpr std::uint64_t kDefaultHeadlessFrames = 600;

struct RunOptions {
    bool help = false;
    bool version = false;
    bool headless = false;                // --headless (also chosen when no display can be opened)
    std::optional<std::uint64_t> frames;  // --frames N
    HostPath screenshot;                  // --screenshot FILE.png: window 0's picture at the end
    HostPath report;                      // --report FILE.json: the run report at exit
    HostPath audioOut;                    // --audio-out FILE.wav: everything the mixer produced
    std::string textOut;                  // --text-out clipboard|stdout|FILE: each completed message
    std::uint64_t clockStartMs = platform::kDefaultClockStartMs;  // --clock-start MS (headless clock)
    std::optional<platform::LocalDateTime> date;                  // --date ISO (headless local time)
    bool fullScreen = false;                                      // --fullscreen
    HostPath saveDir;                                             // --save-dir DIR
    HostPath compiler;                // --compiler CMD: the script compiler program
    std::optional<int> workers;       // --workers N: worker threads of the composition (1..4)
    std::optional<std::string> simd;  // --simd scalar|sse2|avx2: the pixel kernels' processor form
    // Data keys given on the command line; they override the defaults and the game's qalen.ini.
    std::optional<std::string> scriptKeyText;                                           // --script-key-text T
    std::optional<std::uint8_t> packNameKey;                                            // --pack-name-key N
    std::optional<std::vector<std::pair<std::uint8_t, std::uint8_t>>> packLengthSwaps;  // --pack-length-swaps
    HostPath gameFolder;                  // empty: the current folder
    std::vector<std::string> scriptArgs;  // everything after "--", as given

    // How many frames to run: --frames, else 600 headless and no limit with a display.
    std::uint64_t frameLimit(bool headlessRun) const;
};

// Parses the arguments after the program name. On a mistake returns nullopt and sets `error` to a one-line
// explanation naming the option.
std::optional<RunOptions> parseCommandLine(const std::vector<std::string>& args, std::string& error);

// The text of `qalen --help`.
std::string commandLineHelp();

}  // namespace qalen
