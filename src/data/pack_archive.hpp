// One registered pack archive and reading parts of it. Archives are never kept open: each operation opens the
// file, reads and lets it go, so other programs may read the packs while the game runs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.hpp"

namespace qalen::data {

struct PackArchive {
    HostPath hostPath;  // the file to open
    std::uint64_t imageStart =
        0;                  // where the pack begins in that file (non-zero for a pack appended to the game)
    std::string path;       // engine text shown in messages, e.g. ".\pac\data.qpf"
    bool isUpdate = false;  // "update1" to "update9": may replace entries of earlier archives
};

// An archive opened for one operation. Positions are relative to the pack's first byte.
class OpenPack {
  public:
    static std::optional<OpenPack> open(platform::FileSystem& fs, const PackArchive& archive);

    std::uint64_t size() const { return size_; }
    // Reads exactly `count` bytes at `position`; false when they are not all inside the pack.
    bool read(std::uint64_t position, void* out, std::size_t count);

  private:
    std::unique_ptr<platform::ReadableFile> file_;
    std::uint64_t start_ = 0;
    std::uint64_t size_ = 0;
};

}  // namespace qalen::data
