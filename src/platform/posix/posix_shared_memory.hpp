// Named shared memory (POSIX shm objects) and child processes, for the link with the script compiler.
#pragma once

#include "platform/services.hpp"

namespace qalen::platform {

// The shm object name for a mapping name: "/qalen-<uid>-" and the name with '/' as '_', cut to fit NAME_MAX.
std::string sharedMemoryObjectName(const std::string& name, unsigned userId);

class PosixSharedMemory final : public SharedMemory {
  public:
    // Creating a name that exists opens it, as a named file mapping does, but only when this user owns it: an
    // object planted by someone else is refused.
    std::unique_ptr<SharedMemoryBlock> create(const std::string& name, std::size_t size) override;
    std::unique_ptr<SharedMemoryBlock> open(const std::string& name, std::size_t size) override;
    std::unique_ptr<ChildProcess> spawn(const HostPath& program, const std::vector<std::string>& args,
                                        const HostPath& workingFolder) override;
};

}  // namespace qalen::platform
