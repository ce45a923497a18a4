/*
 * Maps named POSIX shared-memory objects, whose names are qualified by the user id, and starts
 * child processes for the other side of the link. create makes a new object with O_EXCL, sets its
 * size, and maps it. When the name already exists, create falls back to open, which checks the
 * object's owner and size before mapping it. mapObject closes the descriptor in every case, so a
 * MappedBlock holds only the mapping. Only the block that created the object unlinks its name,
 * when it is destroyed.
 */
#include "platform/posix/posix_shared_memory.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/posix_process.hpp"

namespace qalen::platform {
namespace {

class MappedBlock final : public SharedMemoryBlock {
  public:
    MappedBlock(void* data, std::size_t size, std::string unlinkName)
        : data_(static_cast<std::uint8_t*>(data)), size_(size), unlinkName_(std::move(unlinkName)) {}
    ~MappedBlock() override {
        // The mapping stays valid after its descriptor is closed, so only munmap ends it here.
        munmap(data_, size_);
        if (!unlinkName_.empty()) shm_unlink(unlinkName_.c_str());
    }
    std::uint8_t* data() override { return data_; }
    std::size_t size() const override { return size_; }

  private:
    std::uint8_t* data_;
    std::size_t size_;
    std::string unlinkName_;  // set for the creator, which removes the name when it is done
};

std::unique_ptr<SharedMemoryBlock> mapObject(int fd, std::size_t size, std::string unlinkName) {
    // A size of 0 counts as failure, and mmap is not called.
    void* data = size ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    close(fd);
    if (data == MAP_FAILED) {
        // When the mapping fails, a creator also removes the name so that it leaves nothing
        // behind.
        if (!unlinkName.empty()) shm_unlink(unlinkName.c_str());
        return nullptr;
    }
    return std::make_unique<MappedBlock>(data, size, std::move(unlinkName));
}

}  // namespace

// Example: the name "compiler/link" for uid 1000 gives "/qalen-1000-compiler_link". Replacing '/'
// keeps the leading slash the only one in the name.
std::string sharedMemoryObjectName(const std::string& name, unsigned userId) {
    std::string object = "/qalen-" + std::to_string(userId) + "-";
    for (char c : name) object += c == '/' ? '_' : c;
    if (object.size() > NAME_MAX - 1) object.resize(NAME_MAX - 1);
    return object;
}

std::unique_ptr<SharedMemoryBlock> PosixSharedMemory::create(const std::string& name, std::size_t size) {
    std::string object = sharedMemoryObjectName(name, getuid());
    int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // A new shm object has length 0, so it must be given `size` before it can be mapped.
        if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
            close(fd);
            shm_unlink(object.c_str());
            return nullptr;
        }
        return mapObject(fd, size, object);
    }
    // Only an existing name leads on to open; any other shm_open error fails.
    if (errno != EEXIST) return nullptr;
    return open(name, size);
}

std::unique_ptr<SharedMemoryBlock> PosixSharedMemory::open(const std::string& name, std::size_t size) {
    std::string object = sharedMemoryObjectName(name, getuid());
    int fd = shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    struct stat info {};
    // This refuses objects owned by another user, and objects smaller than `size`. A larger object
    // is accepted, and only its first `size` bytes are mapped.
    if (fstat(fd, &info) != 0 || info.st_uid != getuid() || static_cast<std::uint64_t>(info.st_size) < size) {
        close(fd);
        return nullptr;
    }
    // The empty unlink name means that a block which only opened the object never removes the
    // name.
    return mapObject(fd, size, {});
}

std::unique_ptr<ChildProcess> PosixSharedMemory::spawn(const HostPath& program,
                                                       const std::vector<std::string>& args,
                                                       const HostPath& workingFolder) {
    std::string error;
    pid_t pid = spawnProgram(program.native(), args, workingFolder, error);
    if (pid < 0) {
        std::fprintf(stderr, "qalen: %s\n", error.c_str());
        return nullptr;
    }
    return std::make_unique<PosixChildProcess>(pid);
}

}  // namespace qalen::platform
