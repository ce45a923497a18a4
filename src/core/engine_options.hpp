// What a run of the engine is asked to do, independent of how the request was made (command line or a test).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/build_constants.hpp"
#include "platform/host_path.hpp"

namespace qalen {

struct EngineOptions {
    HostPath gameFolder;                      // the folder the game runs from
    std::vector<std::string> scriptArgs;      // arguments for the scripts (UTF-8), the ones after "--"
    std::optional<std::uint64_t> frameLimit;  // stop after this many frames (headless runs always have one)
    // Data keys given for this run; each overrides the default and the game folder's qalen.ini.
    std::optional<std::string> scriptKeyText;
    std::optional<std::uint8_t> packNameKey;
    std::optional<std::vector<std::pair<std::uint8_t, std::uint8_t>>> packLengthSwaps;
    HostPath compiler;                // the script compiler program; empty: none configured
    bool fullScreen = false;          // start in full screen whatever the settings say
    HostPath saveFolder;              // where saves go; empty: where the game says
    std::optional<int> workers;       // worker threads of the composition; empty: by processors and settings
    std::optional<std::string> simd;  // "scalar", "sse2" or "avx2": forces the pixel kernels' form
    // The Windows build number the machine reports; 9200 is what current Windows tells the original program.
    int osBuildNumber = 9200;
};

}  // namespace qalen
