// The pack appended to the game's executable.
//
// A single-file game is the engine's executable with a block behind its own image: "QVER", a u32 offset of
// the pack from the block's start, a u32 screen-saver flag, then the pack. The executable's own size comes
// from its ELF headers: the largest end of the ELF header, the program and section header tables, every
// section that occupies file bytes and every segment.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "base/byte_reader.hpp"
#include "platform/file_system.hpp"

namespace qalen::data {

// Reads `count` bytes at `offset` of the executable; false when they are not there.
using ImageReader = std::function<bool(std::uint64_t offset, void* out, std::size_t count)>;

// The number of bytes the ELF image takes, or nothing when the bytes are not a little-endian ELF file or its
// tables lie outside `fileSize`.
std::optional<std::uint64_t> elfImageSize(const ImageReader& read, std::uint64_t fileSize);
std::optional<std::uint64_t> elfImageSize(ByteSpan file);

inline constexpr std::uint32_t kAppendedBlockSize = 12;

struct AppendedBlock {
    std::uint64_t packStart = 0;  // offset of the pack image inside the executable
    bool screenSaver = false;
};

// The block at `imageSize` when one is there: nothing when the file ends at the image, the bytes there do not
// start with "QVER", or the stored offset points outside the file.
std::optional<AppendedBlock> readAppendedBlock(const ImageReader& read, std::uint64_t fileSize,
                                               std::uint64_t imageSize);

// Both steps on the running executable's file.
std::optional<AppendedBlock> findAppendedPack(platform::FileSystem& fs, const HostPath& executable);

}  // namespace qalen::data
