// Starting programs on POSIX systems: posix_spawn with an argument vector, never through a shell, so no text
// a game supplies can turn into a command.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace qalen::platform {

// Starts `program` (looked up in PATH when it has no '/') with `args` after the program name, in
// `workingFolder` when one is given. Returns the process id, or -1 with `error` set.
pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const HostPath& workingFolder, std::string& error);

// A child started by spawnProgram; destroying the handle leaves the child running.
class PosixChildProcess final : public ChildProcess {
  public:
    explicit PosixChildProcess(pid_t pid) : pid_(pid) {}
    ~PosixChildProcess() override;
    bool running() override;
    int exitCode() override { return exitCode_; }
    void terminate() override;

  private:
    pid_t pid_;
    bool reaped_ = false;
    int exitCode_ = 0;
};

// Opens URLs and documents with the desktop's opener (xdg-open) and starts programs, all without a shell.
// Children it starts are reaped on later calls and at destruction, so none is left a zombie for long.
class PosixShell final : public Shell {
  public:
    ~PosixShell() override;
    bool openUrl(const std::string& url) override;
    bool openDocument(const HostPath& path) override;
    bool startProgram(const HostPath& program, const std::vector<std::string>& args) override;

  private:
    bool start(const std::string& program, const std::vector<std::string>& args);
    void reapFinished();
    std::vector<pid_t> children_;
};

}  // namespace qalen::platform
