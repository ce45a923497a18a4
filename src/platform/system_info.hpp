// Local date and time, and facts about the machine. Thread-safe.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host_path.hpp"

namespace qalen::platform {

struct LocalDateTime {
    int year = 2000, month = 1, day = 1;  // month 1..12
    int dayOfWeek = 6;                    // 0 = Sunday
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class LocalTime {
  public:
    virtual ~LocalTime() = default;
    virtual LocalDateTime now() = 0;
    // Seconds since 1970-01-01 UTC (what C's time() gives).
    virtual std::int64_t unixSeconds() = 0;
};

struct DesktopMetrics {
    int width = 1920, height = 1080, bitsPerPixel = 32, refreshHz = 60;
};

class SystemInfo {
  public:
    virtual ~SystemInfo() = default;
    virtual int processorCount() = 0;
    virtual std::uint64_t totalMemoryBytes() = 0;
    virtual std::uint64_t availableMemoryBytes() = 0;
    // The running executable (for the appended-data check and restarting).
    virtual HostPath executablePath() = 0;
    virtual std::string userName() = 0;      // UTF-8
    virtual std::string computerName() = 0;  // UTF-8
    // Value of an environment variable, or empty when unset.
    virtual std::string environment(const std::string& name) = 0;
};

}  // namespace qalen::platform
