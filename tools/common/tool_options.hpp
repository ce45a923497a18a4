// Options every tool shares: the data keys a game was made with (see core/build_constants.hpp).
#pragma once

#include <string>
#include <vector>

#include "core/build_constants.hpp"

namespace qalen::tools {

// Consumes `--script-key-text T`, `--pack-name-key N` and `--pack-length-swaps A:B,C:D` from args (which keeps the
// rest). Returns an error text, or empty on success.
std::string takeDataKeyOptions(std::vector<std::string>& args, DataKeys& keys);

inline constexpr const char* kDataKeyOptionsHelp =
    "  --script-key-text TEXT     key text the scripts are scrambled with (default QA-LEN0502)\n"
    "  --pack-name-key N          pack name key byte (default 0xC3)\n"
    "  --pack-length-swaps A:B,.. pack length table swaps, hex index pairs (default 09:0B,0C:30,11:19,1A:2A,2E:5B,41:80)\n";

}  // namespace qalen::tools
