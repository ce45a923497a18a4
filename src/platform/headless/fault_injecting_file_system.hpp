// A file system wrapper that makes chosen calls fail, to test that the engine reports disk errors and never
// loses data: fail the Nth write, every call on a path, or one kind of call. Calls no fault matches go to the
// wrapped file system unchanged. Thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/file_system.hpp"

namespace qalen::platform {

enum class FsCall {
    Stat,
    ReadFile,
    OpenRead,
    WriteFileAtomic,
    AppendFile,
    ListDirectory,
    MakeDirectory,
    RemoveFile,
    RemoveDirectory,
    Rename,
    CopyFile,
    FolderIsWritable,
};

// Calls that change the disk.
bool isWriteCall(FsCall call);

struct FsFault {
    std::optional<FsCall> call{};    // only this kind of call
    bool writesOnly = false;         // only calls that change the disk
    std::optional<HostPath> path{};  // only calls on this path (either side of a rename or copy)
    int nth = 0;                     // only the nth matching call (1 = the first); 0 = every matching call
    FsError error = FsError::Io;     // what the failing call reports (stat answers "missing", the check "no")
};

class FaultInjectingFileSystem final : public FileSystem {
  public:
    explicit FaultInjectingFileSystem(std::unique_ptr<FileSystem> inner) : inner_(std::move(inner)) {}

    void addFault(const FsFault& fault);
    void clearFaults();
    // How many calls failed on purpose so far.
    int injectedFailures() const;
    FileSystem& inner() { return *inner_; }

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
    HostPath absolute(const HostPath& path) override { return inner_->absolute(path); }

  private:
    struct Rule {
        FsFault fault;
        int seen = 0;
    };
    // The error of the first fault that fires for this call, else None. Every matching rule counts the call.
    FsError check(FsCall call, const HostPath& path, const HostPath* other = nullptr);

    std::unique_ptr<FileSystem> inner_;
    mutable std::mutex mutex_;
    std::vector<Rule> rules_;
    int injected_ = 0;
};

}  // namespace qalen::platform
