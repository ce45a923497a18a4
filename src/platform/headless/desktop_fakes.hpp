// Headless stand-ins for the desktop services: a clipboard in memory, a shell that records what it was asked
// to open, special folders under one root, shared memory in memory with a replaceable process spawner, and
// instance locks that never conflict (headless runs take no single-instance locks).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace qalen::platform {

class MemoryClipboard final : public Clipboard {
  public:
    std::optional<std::string> text() override { return text_; }
    bool setText(const std::string& utf8) override {
        text_ = utf8;
        return true;
    }

  private:
    std::optional<std::string> text_;
};

struct ShellRequest {
    enum class Kind { OpenUrl, OpenDocument, StartProgram };
    Kind kind = Kind::OpenUrl;
    std::string target;  // the URL, or the path as the host spells it
    std::vector<std::string> args;
    friend bool operator==(const ShellRequest&, const ShellRequest&) = default;
};

class RecordingShell final : public Shell {
  public:
    bool openUrl(const std::string& url) override { return record({ShellRequest::Kind::OpenUrl, url, {}}); }
    bool openDocument(const HostPath& path) override {
        return record({ShellRequest::Kind::OpenDocument, path.native(), {}});
    }
    bool startProgram(const HostPath& program, const std::vector<std::string>& args) override {
        return record({ShellRequest::Kind::StartProgram, program.native(), args});
    }
    const std::vector<ShellRequest>& requests() const { return requests_; }
    // What every request answers (true: the request was carried out).
    void setResult(bool succeeds) { succeeds_ = succeeds; }

  private:
    bool record(ShellRequest request) {
        requests_.push_back(std::move(request));
        return succeeds_;
    }
    std::vector<ShellRequest> requests_;
    bool succeeds_ = true;
};

class FixedSpecialFolders final : public SpecialFolders {
  public:
    // appdata, documents, runtime and config folders under `root`; all empty (none) when `root` is empty.
    explicit FixedSpecialFolders(HostPath root) : root_(std::move(root)) {}
    HostPath appData() override { return under("appdata"); }
    HostPath documents() override { return under("documents"); }
    HostPath runtimeDir() override { return under("runtime"); }
    HostPath configDir() override { return under("config"); }

  private:
    HostPath under(const char* name) const { return root_.empty() ? HostPath() : root_ / name; }
    HostPath root_;
};

class NoInstanceLocks final : public InstanceLocks {
  public:
    std::unique_ptr<InstanceLock> tryLock(const std::string&) override {
        return std::make_unique<InstanceLock>();
    }
};

// Shared memory blocks live in this object, by name. Starting a program goes to `spawner`, which tests set to
// a fake compiler; without one nothing can be started and spawn returns nullptr.
class MemorySharedMemory final : public SharedMemory {
  public:
    using Spawner = std::function<std::unique_ptr<ChildProcess>(
        const HostPath& program, const std::vector<std::string>& args, const HostPath& workingFolder)>;

    // Creating a name that exists opens the existing block, as a named file mapping does; nullptr when it is
    // smaller than `size`.
    std::unique_ptr<SharedMemoryBlock> create(const std::string& name, std::size_t size) override;
    std::unique_ptr<SharedMemoryBlock> open(const std::string& name, std::size_t size) override;
    std::unique_ptr<ChildProcess> spawn(const HostPath& program, const std::vector<std::string>& args,
                                        const HostPath& workingFolder) override;

    void setSpawner(Spawner spawner) { spawner_ = std::move(spawner); }

  private:
    std::mutex mutex_;
    std::map<std::string, std::weak_ptr<std::vector<std::uint8_t>>> blocks_;
    Spawner spawner_;
};

}  // namespace qalen::platform
