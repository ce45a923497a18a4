// Single-instance locks as advisory locks (flock) on files in the runtime folder. The lock goes with the
// process, so a crashed copy never leaves a stale lock behind.
#pragma once

#include "platform/services.hpp"

namespace qalen::platform {

// The lock file name for a lock name: unsafe bytes as %XX, long names cut and marked with their CRC-32.
std::string lockFileName(const std::string& name);

class PosixInstanceLocks final : public InstanceLocks {
  public:
    // `runtimeDir` empty: no folder for lock files; every lock is then granted with a warning on stderr,
    // since refusing to start would be worse than a second copy.
    explicit PosixInstanceLocks(HostPath runtimeDir) : runtimeDir_(std::move(runtimeDir)) {}
    std::unique_ptr<InstanceLock> tryLock(const std::string& name) override;

  private:
    HostPath runtimeDir_;
};

}  // namespace qalen::platform
