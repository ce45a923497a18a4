// Data appended to the executable: a pack image behind a "QVER" block makes a single-file game.
//
// The executable's own image ends at `imageEnd` (the largest end offset of its ELF headers, sections and
// segments); anything after it is appended. The block at imageEnd: "QVER", u32 offset of the pack image
// counted from the block's start, u32 screen-saver flag.
#pragma once

#include <cstdint>

#include "platform/file_system.hpp"

namespace qalen {

inline constexpr std::uint32_t kAppendedBlockSize = 12;

struct AppendedData {
    bool packImage = false;        // a pack image is appended (single-file game, release mode)
    std::uint64_t imageEnd = 0;    // where the executable's own image ends
    std::uint64_t packOffset = 0;  // where the pack image starts in the executable file
    bool screenSaver = false;      // the block asks for screen-saver mode
};

// Reads the block at imageEnd of `exe`. Nothing appended (imageEnd 4, or at or past the end of the file), no
// magic, a block cut short or a pack offset outside the file: no appended data.
AppendedData readAppendedBlock(platform::ReadableFile& exe, std::uint64_t imageEnd);

}  // namespace qalen
