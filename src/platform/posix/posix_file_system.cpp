/*
 * Implements the file system on POSIX calls, reporting each failure as an FsError mapped from
 * errno. Descriptors live in UniqueFd, so every return path closes them, and reads go through
 * pread loops that handle interrupted and partial calls. Whole-file writes and copies go to a
 * uniquely named temporary file beside the target, which is synced, closed and renamed over the
 * target; the folder is synced afterwards. The target is thus either the old file or the complete
 * new one.
 */
#include "platform/posix/posix_file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

namespace qalen::platform {

namespace {

// Any errno not listed becomes Io. EACCES, EPERM and EROFS all read as AccessDenied, and ENOSPC
// and EDQUOT as NoSpace.
FsError fromErrno(int error) {
    switch (error) {
        case 0:
            return FsError::None;
        case ENOENT:
            return FsError::NotFound;
        case ENOTDIR:
            return FsError::NotADirectory;
        case EISDIR:
            return FsError::IsADirectory;
        case EEXIST:
            return FsError::Exists;
        case ENOTEMPTY:
            return FsError::NotEmpty;
        case EACCES:
        case EPERM:
        case EROFS:
            return FsError::AccessDenied;
        case ENOSPC:
        case EDQUOT:
            return FsError::NoSpace;
        case EFBIG:
            return FsError::TooLarge;
        default:
            return FsError::Io;
    }
}

// Reads errno, so it must be called right after the failing call, before anything else can change
// it.
FsError lastError() {
    return fromErrno(errno);
}

// Closes the descriptor when it goes out of scope.
class UniqueFd {
  public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports whether buffered writes failed.
    bool close() {
        // The member is cleared before ::close, so the destructor never closes the same number a
        // second time, even when close fails.
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

FsError writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // write may store fewer bytes than asked. The loop moves on by what was written and
        // retries when a signal interrupts the call.
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return FsError::None;
}

// Reads up to `size` bytes at `offset`; returns the count read (short only at the end of the file) or -1.
ssize_t readFullyAt(int fd, std::uint8_t* out, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's file position alone, so reads at different offsets on one
        // descriptor do not disturb each other.
        ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Opens a regular file for reading; folders and devices are refused.
FsError openRegularFile(const HostPath& path, UniqueFd& fd, struct stat& st) {
    fd = UniqueFd(::open(path.native().c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return lastError();
    // The check uses fstat on the opened descriptor, so it tests the very file that was opened.
    // Folders can be opened read-only, which is why they are caught here.
    if (::fstat(fd.get(), &st) != 0) return lastError();
    if (S_ISDIR(st.st_mode)) return FsError::IsADirectory;
    if (!S_ISREG(st.st_mode)) return FsError::AccessDenied;
    return FsError::None;
}

// Makes a rename in the folder durable; best effort, as some file systems cannot sync folders.
void syncFolder(const HostPath& folder) {
    // An empty folder, as parent gives for a bare file name, means the current folder.
    UniqueFd fd(::open(folder.empty() ? "." : folder.native().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
}

class PosixReadableFile final : public ReadableFile {
  public:
    PosixReadableFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

    std::uint64_t size() const override { return size_; }

    FsError readAt(std::uint64_t offset, void* out, std::size_t count) override {
        // Written so no subtraction wraps. With a size of 100, offset 90 and count 20, the count
        // exceeds the 10 bytes left and the read fails.
        if (offset > size_ || count > size_ - offset) return FsError::Io;
        ssize_t n = readFullyAt(fd_.get(), static_cast<std::uint8_t*>(out), count, offset);
        if (n < 0) return lastError();
        return static_cast<std::size_t>(n) == count ? FsError::None : FsError::Io;
    }

  private:
    UniqueFd fd_;
    std::uint64_t size_;
};

}  // namespace

std::optional<FileStat> PosixFileSystem::stat(const HostPath& path) {
    struct stat st {};
    if (::stat(path.native().c_str(), &st) != 0) return std::nullopt;
    FileStat result;
    result.isDirectory = S_ISDIR(st.st_mode);
    // Folders and other non-regular files report a size of 0. stat follows symbolic links, and
    // writable asks access for the calling process's rights.
    result.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    result.modifiedUnixSeconds = st.st_mtim.tv_sec;
    result.writable = ::access(path.native().c_str(), W_OK) == 0;
    return result;
}

FsError PosixFileSystem::readFile(const HostPath& path, Bytes& out, std::uint64_t maxBytes) {
    UniqueFd fd;
    struct stat st {};
    if (FsError e = openRegularFile(path, fd, st); e != FsError::None) return e;
    auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > maxBytes || !allocationFits(size, 1)) return FsError::TooLarge;
    Bytes data(static_cast<std::size_t>(size));
    ssize_t n = readFullyAt(fd.get(), data.data(), data.size(), 0);
    if (n < 0) return lastError();
    data.resize(static_cast<std::size_t>(n));  // the file may have shrunk since fstat
    out = std::move(data);
    return FsError::None;
}

FsError PosixFileSystem::openRead(const HostPath& path, std::unique_ptr<ReadableFile>& out) {
    UniqueFd fd;
    struct stat st {};
    if (FsError e = openRegularFile(path, fd, st); e != FsError::None) return e;
    out = std::make_unique<PosixReadableFile>(fd.release(), static_cast<std::uint64_t>(st.st_size));
    return FsError::None;
}

FsError PosixFileSystem::createTemporary(const HostPath& target, HostPath& tempPath, int& fd) {
    std::string stem(1, '.');
    stem += target.filename();
    stem += ".tmp";
    stem += std::to_string(::getpid());
    stem += '-';
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name is hidden and unique per process and call: target "/save/a.dat", process 4242
        // and counter 7 give "/save/.a.dat.tmp4242-7". It sits in the target's own folder, so the
        // later rename stays within one file system.
        tempPath = target.parent() / (stem + std::to_string(nextTemporary_.fetch_add(1)));
        // 0666 lets the umask decide the permissions, as for any new file.
        fd = ::open(tempPath.native().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return FsError::None;
        // O_EXCL never opens an existing file. A name already taken moves on to the next counter
        // value, up to 100 tries, while any other error ends the search.
        if (errno != EEXIST) return lastError();
    }
    return FsError::Exists;
}

FsError PosixFileSystem::writeFileAtomic(const HostPath& path, ByteSpan data) {
    struct stat existing {};
    bool exists = ::stat(path.native().c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return FsError::IsADirectory;

    HostPath tempPath;
    int rawFd = -1;
    if (FsError e = createTemporary(path, tempPath, rawFd); e != FsError::None) return e;
    UniqueFd fd(rawFd);
    // Each step runs only while no earlier step has failed, and the first error is the one
    // returned.
    FsError result = FsError::None;
    if (exists) ::fchmod(fd.get(), existing.st_mode & 07777);  // a replaced file keeps its permissions
    result = writeAll(fd.get(), data.data(), data.size());
    // The data reaches the disk before the rename, so the new name never points at unwritten
    // content.
    if (result == FsError::None && ::fsync(fd.get()) != 0) result = lastError();
    if (!fd.close() && result == FsError::None) result = lastError();
    if (result == FsError::None && ::rename(tempPath.native().c_str(), path.native().c_str()) != 0) {
        result = lastError();
    }
    // On any failure the temporary file is removed and the existing target is left as it was.
    if (result != FsError::None) {
        ::unlink(tempPath.native().c_str());
        return result;
    }
    syncFolder(path.parent());
    return FsError::None;
}

FsError PosixFileSystem::appendFile(const HostPath& path, ByteSpan data) {
    // Creates the file if needed, and O_APPEND places each write at the current end. Unlike
    // writeFileAtomic, no temporary file or fsync is used; the bytes go straight into the target.
    UniqueFd fd(::open(path.native().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) return lastError();
    FsError result = writeAll(fd.get(), data.data(), data.size());
    if (!fd.close() && result == FsError::None) result = lastError();
    return result;
}

FsError PosixFileSystem::listDirectory(const HostPath& path, std::vector<DirEntry>& out) {
    DIR* dir = ::opendir(path.native().c_str());
    if (!dir) return lastError();
    std::vector<DirEntry> entries;
    FsError result = FsError::None;
    for (;;) {
        // readdir returns null both at the end and on error, so clearing errno first tells the two
        // apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) result = lastError();
            break;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool isDirectory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {  // follow links as stat does
            struct stat st {};
            // With flag 0, fstatat follows the link; a broken link fails here and counts as a
            // file.
            isDirectory = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({std::move(name), isDirectory});
    }
    ::closedir(dir);
    if (result != FsError::None) return result;
    // std::string compares as unsigned bytes, so the order is the same on every host.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    out = std::move(entries);
    return FsError::None;
}

FsError PosixFileSystem::makeDirectory(const HostPath& path) {
    return ::mkdir(path.native().c_str(), 0777) == 0 ? FsError::None : lastError();
}

FsError PosixFileSystem::removeFile(const HostPath& path) {
    return ::unlink(path.native().c_str()) == 0 ? FsError::None : lastError();
}

FsError PosixFileSystem::removeDirectory(const HostPath& path) {
    if (::rmdir(path.native().c_str()) == 0) return FsError::None;
    return errno == EEXIST ? FsError::NotEmpty : lastError();  // some systems say EEXIST for a full folder
}

FsError PosixFileSystem::rename(const HostPath& from, const HostPath& to) {
    return ::rename(from.native().c_str(), to.native().c_str()) == 0 ? FsError::None : lastError();
}

FsError PosixFileSystem::copyFile(const HostPath& from, const HostPath& to, bool overwrite) {
    UniqueFd source;
    struct stat sourceStat {};
    if (FsError e = openRegularFile(from, source, sourceStat); e != FsError::None) return e;
    struct stat targetStat {};
    if (::stat(to.native().c_str(), &targetStat) == 0) {
        if (S_ISDIR(targetStat.st_mode)) return FsError::IsADirectory;
        if (!overwrite) return FsError::Exists;
        // Same device and inode means the target is the source itself, reached through another
        // path or a link. Nothing is copied and the call succeeds.
        if (targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino)
            return FsError::None;
    }

    // Copy into a temporary file beside the target, then rename: the target is never left half-written.
    HostPath tempPath;
    int rawFd = -1;
    if (FsError e = createTemporary(to, tempPath, rawFd); e != FsError::None) return e;
    UniqueFd target(rawFd);
    ::fchmod(target.get(), sourceStat.st_mode & 0777);
    FsError result = FsError::None;
    std::vector<std::uint8_t> buffer(1 << 16);
    for (std::uint64_t offset = 0;;) {
        // The file is copied in 64 KiB pieces. Each pread asks for a full buffer, so a short piece
        // is the last one, and the next read returns 0.
        ssize_t n = readFullyAt(source.get(), buffer.data(), buffer.size(), offset);
        if (n < 0) {
            result = lastError();
            break;
        }
        if (n == 0) break;
        result = writeAll(target.get(), buffer.data(), static_cast<std::size_t>(n));
        if (result != FsError::None) break;
        offset += static_cast<std::uint64_t>(n);
    }
    if (result == FsError::None && ::fsync(target.get()) != 0) result = lastError();
    if (!target.close() && result == FsError::None) result = lastError();
    if (result == FsError::None && ::rename(tempPath.native().c_str(), to.native().c_str()) != 0) {
        result = lastError();
    }
    if (result != FsError::None) {
        ::unlink(tempPath.native().c_str());
        return result;
    }
    syncFolder(to.parent());
    return FsError::None;
}

bool PosixFileSystem::folderIsWritable(const HostPath& folder) {
    HostPath tempPath;
    int rawFd = -1;
    // Proves the folder is writable by creating a real file: for folder "/save" the probe is
    // "/save/.write-test.tmp<pid>-<n>", which is closed and removed at once. Any failure,
    // including a missing folder, gives false.
    if (createTemporary(folder / "write-test", tempPath, rawFd) != FsError::None) return false;
    ::close(rawFd);
    ::unlink(tempPath.native().c_str());
    return true;
}

HostPath PosixFileSystem::absolute(const HostPath& path) {
    std::filesystem::path p(path.native());
    if (!p.is_absolute()) {
        std::error_code ec;
        std::filesystem::path cwd = std::filesystem::current_path(ec);
        p = (ec ? std::filesystem::path("/") : cwd) / p;
    }
    // Normalising is textual: ".." drops the previous component without resolving links. With
    // working folder "/home/u", "a/../b/" becomes "/home/u/b/" and then loses its trailing slash,
    // while "/" alone keeps it.
    std::string normal = p.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return HostPath(normal);
}

}  // namespace qalen::platform
