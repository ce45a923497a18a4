/*
 * Starts programs with posix_spawn and an argument vector, and tracks what it starts.
 * PosixChildProcess polls one child with non-blocking waitpid and keeps its exit code once reaped.
 * PosixShell keeps the pids it started and reaps the finished ones before each new start and when
 * destroyed. The URL and document openers pass their argument to xdg-open in a form that cannot be
 * read as an option.
 */
#include "platform/posix/posix_process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace qalen::platform {

pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const HostPath& workingFolder, std::string& error) {
    // The argv pointers point into `program` and `args`, which must stay alive until the spawn
    // call returns. The const_cast only fits posix_spawn's char* const[] parameter.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.native().c_str());
    pid_t pid = -1;
    int result = program.find('/') == std::string::npos
                     ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                     : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number and does not set errno, which is why `result` is passed
    // to strerror.
    if (result != 0) {
        error = "could not start " + program + ": " + std::strerror(result);
        return -1;
    }
    return pid;
}

PosixChildProcess::~PosixChildProcess() {
    running();
}

bool PosixChildProcess::running() {
    if (reaped_) return false;
    int status = 0;
    // WNOHANG gives 0 while the child still runs, the pid once it has ended, and -1 when it cannot
    // be waited for. The last case is recorded as exit code -1.
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    reaped_ = true;
    if (r == pid_)
        exitCode_ =
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    else
        exitCode_ = -1;
    return false;
}

void PosixChildProcess::terminate() {
    // This only asks the child to stop; running() still has to be polled to reap it and read its
    // exit code.
    if (!reaped_) kill(pid_, SIGTERM);
}

PosixShell::~PosixShell() {
    reapFinished();
}

void PosixShell::reapFinished() {
    // Keeps only the pids for which waitpid returns 0, which means still running. Ended children,
    // and pids that can no longer be waited for, are dropped.
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

bool PosixShell::start(const std::string& program, const std::vector<std::string>& args) {
    reapFinished();
    std::string error;
    pid_t pid = spawnProgram(program, args, HostPath(), error);
    if (pid < 0) {
        std::fprintf(stderr, "qalen: %s\n", error.c_str());
        return false;
    }
    children_.push_back(pid);
    return true;
}

bool PosixShell::openUrl(const std::string& url) {
    // The opener would read a leading '-' as one of its own options.
    if (url.empty() || url[0] == '-') return false;
    return start("xdg-open", {url});
}

bool PosixShell::openDocument(const HostPath& path) {
    if (path.empty()) return false;
    const std::string& p = path.native();
    // A relative path gets "./" in front, so "-notes.txt" reaches xdg-open as "./-notes.txt" and
    // is not read as an option.
    return start("xdg-open", {p[0] == '/' ? p : "./" + p});
}

bool PosixShell::startProgram(const HostPath& program, const std::vector<std::string>& args) {
    if (program.empty()) return false;
    // A program path without '/' is looked up in PATH, not in the current folder.
    return start(program.native(), args);
}

}  // namespace qalen::platform
