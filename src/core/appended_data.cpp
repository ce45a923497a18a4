#include "core/appended_data.hpp"

#include <array>
#include <cstring>

namespace qalen {

AppendedData readAppendedBlock(platform::ReadableFile& exe, std::uint64_t imageEnd) {
    AppendedData result;
    result.imageEnd = imageEnd;
    const std::uint64_t fileSize = exe.size();
    // 4 is what a build without an image size stores: nothing is appended then.
    if (imageEnd == 4 || imageEnd >= fileSize || fileSize - imageEnd < kAppendedBlockSize) return result;

    std::array<std::uint8_t, kAppendedBlockSize> block{};
    if (exe.readAt(imageEnd, block.data(), block.size()) != platform::FsError::None) return result;
    if (std::memcmp(block.data(), "QVER", 4) != 0) return result;
    ByteReader reader(block.data(), block.size());
    reader.skip(4);
    const std::uint32_t packOffset = reader.u32().value_or(0);
    const std::uint32_t screenSaver = reader.u32().value_or(0);
    // A pack image that would start outside the file is a damaged block, not a game.
    if (packOffset >= fileSize - imageEnd) return result;

    result.packImage = true;
    result.packOffset = imageEnd + packOffset;
    result.screenSaver = screenSaver != 0;
    return result;
}

}  // namespace qalen
