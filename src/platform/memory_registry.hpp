// The emulated registry held in memory. Key paths and value names compare without regard to ASCII case, as
// the Windows registry's do; the spelling first written is kept. Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace qalen::platform {

struct RegistryEntry {
    std::string key;
    std::string valueName;
    RegistryValue value;
};

class MemoryRegistry : public Registry {
  public:
    std::optional<RegistryValue> read(const std::string& key, const std::string& valueName) override;
    bool write(const std::string& key, const std::string& valueName, const RegistryValue& value) override;

    // Every value, ordered by folded key and name.
    std::vector<RegistryEntry> entries() const;
    void replaceAll(const std::vector<RegistryEntry>& entries);

  private:
    static std::string fold(const std::string& key, const std::string& valueName);
    mutable std::mutex mutex_;
    std::map<std::string, RegistryEntry> values_;
};

// The registry kept in a text file, one value a line: key, value name, type and data in hex, separated by
// tabs
// ('%', tab and line breaks in names are written as %25, %09, %0A, %0D). Every write rewrites the file
// atomically; a missing file is an empty registry and unreadable lines are skipped.
std::string formatRegistryFile(const std::vector<RegistryEntry>& entries);
std::vector<RegistryEntry> parseRegistryFile(std::string_view text);

}  // namespace qalen::platform
