/*
 * Maps pack positions onto the host file by adding imageStart. The pack runs from there to the
 * file's end, and a start past the end fails the open.
 */
#include "data/pack_archive.hpp"

namespace qalen::data {

std::optional<OpenPack> OpenPack::open(platform::FileSystem& fs, const PackArchive& archive) {
    OpenPack pack;
    if (fs.openRead(archive.hostPath, pack.file_) != platform::FsError::None || !pack.file_)
        return std::nullopt;
    std::uint64_t fileSize = pack.file_->size();
    if (archive.imageStart > fileSize) return std::nullopt;
    pack.start_ = archive.imageStart;
    pack.size_ = fileSize - archive.imageStart;
    return pack;
}

bool OpenPack::read(std::uint64_t position, void* out, std::size_t count) {
    // Checks position first, so size_ - position cannot wrap.
    if (position > size_ || count > size_ - position) return false;
    if (count == 0) return true;
    return file_->readAt(start_ + position, out, count) == platform::FsError::None;
}

}  // namespace qalen::data
