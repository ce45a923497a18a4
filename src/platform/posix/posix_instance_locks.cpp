/*
 * Builds a lock-file name from a lock name, then takes an exclusive, non-blocking flock on that
 * file in the runtime folder. The FileLock that holds the descriptor keeps the lock for as long as
 * it lives. tryLock returns null only when another process already holds the lock. Every other
 * failure returns a plain InstanceLock, which grants the lock, after a line on stderr.
 */
#include "platform/posix/posix_instance_locks.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/hash.hpp"

namespace qalen::platform {
namespace {

constexpr std::size_t kMaxLockNameBytes = 200;
constexpr char kHex[] = "0123456789ABCDEF";

class FileLock final : public InstanceLock {
  public:
    explicit FileLock(int fd) : fd_(fd) {}
    ~FileLock() override {
        // The lock belongs to this open descriptor, so the lock lasts exactly as long as the
        // FileLock does.
        if (fd_ >= 0) close(fd_);  // closing releases the flock
    }

  private:
    int fd_;
};

}  // namespace

// Example: "my game" becomes "qalen-my%20game.lock", since a space is byte 0x20 and so is written
// as '%', then kHex[2], then kHex[0].
std::string lockFileName(const std::string& name) {
    std::string out = "qalen-";
    for (char c : name) {
        auto b = static_cast<unsigned char>(c);
        bool safe = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
                    b == '_' || b == '.';
        if (safe) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    // When the escaped name is too long, the cut keeps the total, before ".lock", at exactly 200
    // bytes: 191 bytes of the name, then "-" and eight hex digits of crc32(name). Names that share
    // a long prefix therefore still get different files.
    if (out.size() > kMaxLockNameBytes) {
        char crc[16];
        std::snprintf(crc, sizeof crc, "-%08X", crc32(name));
        out.resize(kMaxLockNameBytes - std::strlen(crc));
        out += crc;
    }
    return out + ".lock";
}

std::unique_ptr<InstanceLock> PosixInstanceLocks::tryLock(const std::string& name) {
    if (runtimeDir_.empty()) {
        std::fprintf(stderr,
                     "qalen: no runtime folder for lock files; another copy of this game is not detected\n");
        // A plain InstanceLock grants the lock, so that a missing folder never stops the program
        // from starting.
        return std::make_unique<InstanceLock>();
    }
    HostPath file = runtimeDir_ / lockFileName(name);
    // O_NOFOLLOW refuses a symlink planted at the lock file's name. O_CLOEXEC keeps started
    // children from inheriting the descriptor, and with it the lock.
    int fd = ::open(file.native().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(
            stderr, "qalen: cannot create the lock file %s (%s); another copy of this game is not detected\n",
            file.native().c_str(), std::strerror(errno));
        return std::make_unique<InstanceLock>();
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        // Only EWOULDBLOCK means that another process holds the lock, and only this case returns
        // null.
        if (error == EWOULDBLOCK) return nullptr;
        std::fprintf(stderr, "qalen: cannot lock %s (%s); another copy of this game is not detected\n",
                     file.native().c_str(), std::strerror(error));
        return std::make_unique<InstanceLock>();
    }
    return std::make_unique<FileLock>(fd);
}

}  // namespace qalen::platform
