// Facts about the machine and the local time on POSIX systems.
#pragma once

#include "platform/system_info.hpp"

namespace qalen::platform {

// The path of the running program (/proc/self/exe); empty when it cannot be read.
HostPath runningExecutablePath();

class PosixSystemInfo final : public SystemInfo {
  public:
    int processorCount() override;
    std::uint64_t totalMemoryBytes() override;
    std::uint64_t availableMemoryBytes() override;
    HostPath executablePath() override { return runningExecutablePath(); }
    std::string userName() override;
    std::string computerName() override;
    std::string environment(const std::string& name) override;
};

// The host's local time zone and wall clock.
class PosixLocalTime final : public LocalTime {
  public:
    LocalDateTime now() override;
    std::int64_t unixSeconds() override;
};

}  // namespace qalen::platform
