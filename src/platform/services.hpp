// Smaller services of the desktop: clipboard, opening documents and programs, the emulated registry, shared
// memory with process spawning (the compiler link), and the special folders. Each states its thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_reader.hpp"
#include "platform/host_path.hpp"

namespace qalen::platform {

// Main thread. Texts are UTF-8.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual std::optional<std::string> text() = 0;
    virtual bool setText(const std::string& utf8) = 0;
};

// Main thread. Nothing here goes through a command shell: programs get their arguments as a vector.
class Shell {
  public:
    virtual ~Shell() = default;
    virtual bool openUrl(const std::string& url) = 0;
    virtual bool openDocument(const HostPath& path) = 0;
    virtual bool startProgram(const HostPath& program, const std::vector<std::string>& args) = 0;
};

// Any thread. An emulated store of the Windows registry: keys are paths like "HKEY_CURRENT_USER\Software\X".
struct RegistryValue {
    enum class Type : std::uint32_t {
        None = 0,
        String = 1,
        ExpandString = 2,
        Binary = 3,
        Dword = 4,
        Qword = 11
    };
    Type type = Type::None;
    Bytes data;  // as RegQueryValueEx returns it
};

class Registry {
  public:
    virtual ~Registry() = default;
    virtual std::optional<RegistryValue> read(const std::string& key, const std::string& valueName) = 0;
    virtual bool write(const std::string& key, const std::string& valueName, const RegistryValue& value) = 0;
};

// Named shared memory and child processes (the compiler link). Main thread.
class SharedMemoryBlock {
  public:
    virtual ~SharedMemoryBlock() = default;
    virtual std::uint8_t* data() = 0;
    virtual std::size_t size() const = 0;
};

class ChildProcess {
  public:
    virtual ~ChildProcess() = default;
    virtual bool running() = 0;
    virtual int exitCode() = 0;  // valid once running() is false
    virtual void terminate() = 0;
};

class SharedMemory {
  public:
    virtual ~SharedMemory() = default;
    virtual std::unique_ptr<SharedMemoryBlock> create(const std::string& name, std::size_t size) = 0;
    virtual std::unique_ptr<SharedMemoryBlock> open(const std::string& name, std::size_t size) = 0;
    virtual std::unique_ptr<ChildProcess> spawn(const HostPath& program, const std::vector<std::string>& args,
                                                const HostPath& workingFolder) = 0;
};

// Any thread. The folders Windows names CSIDL_APPDATA and CSIDL_PERSONAL, and where run-time files go.
class SpecialFolders {
  public:
    virtual ~SpecialFolders() = default;
    virtual HostPath appData() = 0;     // $XDG_DATA_HOME, else ~/.local/share
    virtual HostPath documents() = 0;   // XDG_DOCUMENTS_DIR of ~/.config/user-dirs.dirs, else ~/Documents
    virtual HostPath runtimeDir() = 0;  // $XDG_RUNTIME_DIR, else /tmp/qalen-$UID (mode 0700)
    virtual HostPath configDir() = 0;   // $XDG_CONFIG_HOME, else ~/.config
};

// Single-instance locks (advisory lock files). Main thread.
class InstanceLock {
  public:
    virtual ~InstanceLock() = default;
};

class InstanceLocks {
  public:
    virtual ~InstanceLocks() = default;
    // Takes the lock named `name` (a path string made into a file name); nullptr when another process holds
    // it.
    virtual std::unique_ptr<InstanceLock> tryLock(const std::string& name) = 0;
};

}  // namespace qalen::platform
