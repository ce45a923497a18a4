// Host file system. Any thread; each call is independent.
//
// Paths are HostPaths; engine names are mapped onto them by data/host_path. Writes that replace a file are
// atomic (temporary file, fsync, rename) so a crash never leaves half a save behind.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_reader.hpp"
#include "platform/host_path.hpp"

namespace qalen::platform {

enum class FsError {
    None,
    NotFound,
    NotADirectory,
    IsADirectory,
    Exists,
    NotEmpty,
    AccessDenied,
    NoSpace,
    TooLarge,
    Io
};

const char* describe(FsError error);

struct FileStat {
    bool isDirectory = false;
    std::uint64_t size = 0;
    std::int64_t modifiedUnixSeconds = 0;
    bool writable = true;
};

struct DirEntry {
    std::string name;  // one component, as the host spells it
    bool isDirectory = false;
};

// An open file for reading parts of it (packs are too large to read whole).
class ReadableFile {
  public:
    virtual ~ReadableFile() = default;
    virtual std::uint64_t size() const = 0;
    // Reads exactly `count` bytes at `offset`; fails (Io) when the file is shorter.
    virtual FsError readAt(std::uint64_t offset, void* out, std::size_t count) = 0;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    virtual std::optional<FileStat> stat(const HostPath& path) = 0;
    // Whole-file read. Files larger than maxBytes fail with TooLarge before anything is allocated.
    virtual FsError readFile(const HostPath& path, Bytes& out, std::uint64_t maxBytes = kMaxAllocation) = 0;
    virtual FsError openRead(const HostPath& path, std::unique_ptr<ReadableFile>& out) = 0;
    // Replaces (or creates) the file atomically.
    virtual FsError writeFileAtomic(const HostPath& path, ByteSpan data) = 0;
    // Appends to a file, creating it when missing (logs).
    virtual FsError appendFile(const HostPath& path, ByteSpan data) = 0;
    // Entries of a folder without "." and "..", sorted by name bytes so results never depend on the host.
    virtual FsError listDirectory(const HostPath& path, std::vector<DirEntry>& out) = 0;
    virtual FsError makeDirectory(const HostPath& path) = 0;  // one level; Exists when already there
    virtual FsError removeFile(const HostPath& path) = 0;
    virtual FsError removeDirectory(const HostPath& path) = 0;  // must be empty
    virtual FsError rename(const HostPath& from, const HostPath& to) = 0;
    virtual FsError copyFile(const HostPath& from, const HostPath& to, bool overwrite) = 0;
    // Whether a file can be created in the folder (creates and deletes a temporary file).
    virtual bool folderIsWritable(const HostPath& folder) = 0;
    // The absolute, normalised form of a path (relative paths are taken against the process's start folder).
    virtual HostPath absolute(const HostPath& path) = 0;
};

}  // namespace qalen::platform
