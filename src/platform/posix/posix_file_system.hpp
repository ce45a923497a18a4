// The host file system on POSIX systems.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/file_system.hpp"

namespace qalen::platform {

class PosixFileSystem final : public FileSystem {
  public:
    std::optional<FileStat> stat(const HostPath& path) override;
    FsError readFile(const HostPath& path, Bytes& out, std::uint64_t maxBytes = kMaxAllocation) override;
    FsError openRead(const HostPath& path, std::unique_ptr<ReadableFile>& out) override;
    FsError writeFileAtomic(const HostPath& path, ByteSpan data) override;
    FsError appendFile(const HostPath& path, ByteSpan data) override;
    FsError listDirectory(const HostPath& path, std::vector<DirEntry>& out) override;
    FsError makeDirectory(const HostPath& path) override;
    FsError removeFile(const HostPath& path) override;
    FsError removeDirectory(const HostPath& path) override;
    FsError rename(const HostPath& from, const HostPath& to) override;
    FsError copyFile(const HostPath& from, const HostPath& to, bool overwrite) override;
    bool folderIsWritable(const HostPath& folder) override;
    HostPath absolute(const HostPath& path) override;

  private:
    // Creates a new, empty temporary file beside `target` (same folder, so a rename onto the target is
    // atomic).
    FsError createTemporary(const HostPath& target, HostPath& tempPath, int& fd);

    std::atomic<std::uint64_t> nextTemporary_{0};  // makes temporary names unique within the process
};

}  // namespace qalen::platform
