// Options every tool shares: the data keys a game was made with (see core/build_constants.hpp).
#pragma once

#include <string>
#include <vector>

#include "data/build_constants.hpp"

namespace qalen::tools {

// Consumes `--script-key-text T`, `--pack-name-key N` and `--pack-length-swaps A:B,C:D` from args (which
// keeps the rest). Returns an error text, or empty on success.
std::string takeDataKeyOptions(std::vector<std::string>& args, DataKeys& keys);

inline constexpr const char* kDataKeyOptionsHelp = qalen::kDataKeyOptionsHelp;

}  // namespace qalen::tools
