// The emulated registry of a desktop run: the memory registry, loaded from and saved to a text file (see
// formatRegistryFile) through the platform's file system, so values survive between runs.
#pragma once

#include "platform/file_system.hpp"
#include "platform/memory_registry.hpp"

namespace qalen::platform {

class FileRegistry final : public MemoryRegistry {
  public:
    // Loads `file` when it exists; its folder is created on the first write.
    FileRegistry(FileSystem& fileSystem, HostPath file);
    // False when the file could not be written (the value is still kept for this run).
    bool write(const std::string& key, const std::string& valueName, const RegistryValue& value) override;

  private:
    FileSystem& fileSystem_;
    HostPath file_;
};

}  // namespace qalen::platform
