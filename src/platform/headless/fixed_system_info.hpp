// Headless machine facts: fixed values given at start, so runs do not depend on the host.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/system_info.hpp"

namespace qalen::platform {

// Defaults used when a test sets nothing: 4 processors, 8 GiB total memory and 4 GiB available.
struct SystemFacts {
    int processorCount = 4;
    std::uint64_t totalMemoryBytes = 8ull << 30;
    std::uint64_t availableMemoryBytes = 4ull << 30;
    HostPath executablePath{"/opt/qalen/qalen"};
    std::string userName = "player";
    std::string computerName = "QALEN";
    // Lookups are exact-match on the key, including its case.
    std::map<std::string, std::string> environment;  // every other variable reads as unset
};

class FixedSystemInfo final : public SystemInfo {
  public:
    // The facts are held by value, so later changes to the caller's struct do not show through.
    explicit FixedSystemInfo(SystemFacts facts) : facts_(std::move(facts)) {}
    int processorCount() override { return facts_.processorCount; }
    std::uint64_t totalMemoryBytes() override { return facts_.totalMemoryBytes; }
    std::uint64_t availableMemoryBytes() override { return facts_.availableMemoryBytes; }
    HostPath executablePath() override { return facts_.executablePath; }
    std::string userName() override { return facts_.userName; }
    std::string computerName() override { return facts_.computerName; }
    // An unset variable and one set to an empty string both come back as an empty string.
    std::string environment(const std::string& name) override {
        auto it = facts_.environment.find(name);
        return it == facts_.environment.end() ? std::string() : it->second;
    }

  private:
    SystemFacts facts_;
};

}  // namespace qalen::platform
