/*
 * Wraps another file system and checks every call against a list of fault rules before forwarding
 * it. A rule can narrow by call kind, by writes-only and by path, and each rule counts the calls
 * it matched in order to fire on its nth. If some rule fires, the call returns that error and the
 * wrapped file system is never reached. Otherwise the call goes through unchanged. Rules, their
 * counters and the failure total share one mutex.
 */
#include "platform/headless/fault_injecting_file_system.hpp"

namespace qalen::platform {

// Stat, ReadFile, OpenRead, ListDirectory and FolderIsWritable fall to the default and count as
// reads.
bool isWriteCall(FsCall call) {
    switch (call) {
        case FsCall::WriteFileAtomic:
        case FsCall::AppendFile:
        case FsCall::MakeDirectory:
        case FsCall::RemoveFile:
        case FsCall::RemoveDirectory:
        case FsCall::Rename:
        case FsCall::CopyFile:
            return true;
        default:
            return false;
    }
}

void FaultInjectingFileSystem::addFault(const FsFault& fault) {
    std::lock_guard lock(mutex_);
    // A new rule starts at zero seen calls, so its nth counts from when it was added.
    rules_.push_back({fault, 0});
}

void FaultInjectingFileSystem::clearFaults() {
    std::lock_guard lock(mutex_);
    // Removes the counters along with the rules; injectedFailures() is not reset.
    rules_.clear();
}

int FaultInjectingFileSystem::injectedFailures() const {
    std::lock_guard lock(mutex_);
    return injected_;
}

FsError FaultInjectingFileSystem::check(FsCall call, const HostPath& path, const HostPath* other) {
    std::lock_guard lock(mutex_);
    FsError result = FsError::None;
    for (Rule& rule : rules_) {
        const FsFault& f = rule.fault;
        // Each filter is optional; a rule with none set matches every call.
        if (f.call && *f.call != call) continue;
        if (f.writesOnly && !isWriteCall(call)) continue;
        // For rename and copy, a path filter matches either the source or the destination.
        if (f.path && *f.path != path && !(other && *f.path == *other)) continue;
        // The counter advances even after an earlier rule has already chosen the error, so every
        // rule keeps an exact count. Example: nth = 2 on WriteFileAtomic lets the first write
        // through (seen 1), fails the second (seen 2), and passes the third and later ones.
        ++rule.seen;
        // Rules are tried in the order they were added; the first one that fires decides the
        // error.
        if (result == FsError::None && (f.nth == 0 || rule.seen == f.nth)) result = f.error;
    }
    // One failing call counts once, however many rules fired.
    if (result != FsError::None) ++injected_;
    return result;
}

std::optional<FileStat> FaultInjectingFileSystem::stat(const HostPath& path) {
    // stat has no error code, so an injected fault shows as a missing file.
    if (check(FsCall::Stat, path) != FsError::None) return std::nullopt;
    return inner_->stat(path);
}

FsError FaultInjectingFileSystem::readFile(const HostPath& path, Bytes& out, std::uint64_t maxBytes) {
    if (FsError e = check(FsCall::ReadFile, path); e != FsError::None) return e;
    return inner_->readFile(path, out, maxBytes);
}

FsError FaultInjectingFileSystem::openRead(const HostPath& path, std::unique_ptr<ReadableFile>& out) {
    if (FsError e = check(FsCall::OpenRead, path); e != FsError::None) return e;
    return inner_->openRead(path, out);
}

FsError FaultInjectingFileSystem::writeFileAtomic(const HostPath& path, ByteSpan data) {
    if (FsError e = check(FsCall::WriteFileAtomic, path); e != FsError::None) return e;
    return inner_->writeFileAtomic(path, data);
}

FsError FaultInjectingFileSystem::appendFile(const HostPath& path, ByteSpan data) {
    if (FsError e = check(FsCall::AppendFile, path); e != FsError::None) return e;
    return inner_->appendFile(path, data);
}

FsError FaultInjectingFileSystem::listDirectory(const HostPath& path, std::vector<DirEntry>& out) {
    if (FsError e = check(FsCall::ListDirectory, path); e != FsError::None) return e;
    return inner_->listDirectory(path, out);
}

FsError FaultInjectingFileSystem::makeDirectory(const HostPath& path) {
    if (FsError e = check(FsCall::MakeDirectory, path); e != FsError::None) return e;
    return inner_->makeDirectory(path);
}

FsError FaultInjectingFileSystem::removeFile(const HostPath& path) {
    if (FsError e = check(FsCall::RemoveFile, path); e != FsError::None) return e;
    return inner_->removeFile(path);
}

FsError FaultInjectingFileSystem::removeDirectory(const HostPath& path) {
    if (FsError e = check(FsCall::RemoveDirectory, path); e != FsError::None) return e;
    return inner_->removeDirectory(path);
}

FsError FaultInjectingFileSystem::rename(const HostPath& from, const HostPath& to) {
    if (FsError e = check(FsCall::Rename, from, &to); e != FsError::None) return e;
    return inner_->rename(from, to);
}

FsError FaultInjectingFileSystem::copyFile(const HostPath& from, const HostPath& to, bool overwrite) {
    if (FsError e = check(FsCall::CopyFile, from, &to); e != FsError::None) return e;
    return inner_->copyFile(from, to, overwrite);
}

bool FaultInjectingFileSystem::folderIsWritable(const HostPath& folder) {
    // An injected fault reads as a folder that cannot be written.
    if (check(FsCall::FolderIsWritable, folder) != FsError::None) return false;
    return inner_->folderIsWritable(folder);
}

}  // namespace qalen::platform
