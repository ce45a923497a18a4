// Starting programs with an argument vector (never through a shell) and following them to their end.
#include "platform/posix/posix_process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_folder.hpp"

namespace qalen::platform {
namespace {

// Starts the program and waits (up to a generous limit) for its exit code; -2 when it did not start or end.
int exitCodeOf(const std::string& program, const std::vector<std::string>& args,
               const HostPath& workingFolder = HostPath()) {
    std::string error;
    pid_t pid = spawnProgram(program, args, workingFolder, error);
    if (pid < 0) return -2;
    PosixChildProcess child(pid);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (child.running()) {
        if (std::chrono::steady_clock::now() > limit) {
            child.terminate();
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return child.exitCode();
}

TEST(PosixProcess, ExitCodesComeBack) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {"/bin/true", {}, 0},
        {"/bin/false", {}, 1},
        {"/bin/sh", {"-c", "exit 3"}, 3},
        {"true", {}, 0},                             // a name without '/' is looked up in PATH
        {"/bin/sh", {"-c", "kill -9 $$"}, 128 + 9},  // a killed child: 128 + the signal
    };
    for (const Case& c : cases) EXPECT_EQ(exitCodeOf(c.program, c.args), c.exitCode) << c.program;
}

TEST(PosixProcess, ArgumentsPassUnchangedAndTheWorkingFolderIsUsed) {
    test::TempFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::vector<std::string> words = {
        "two words", "it's", "\"quoted\"", "", "$HOME", "; rm -rf x", "`id`", "*", "ファイル", "-n",
    };
    // The script text is fixed; the words reach it only as positional parameters.
    std::vector<std::string> args = {"-c", "printf '%s\\n' \"$@\" > args.txt", "sh"};
    args.insert(args.end(), words.begin(), words.end());
    ASSERT_EQ(exitCodeOf("/bin/sh", args, folder.host()), 0);
    std::ifstream in(folder.path() + "/args.txt");
    std::vector<std::string> received;
    for (std::string line; std::getline(in, line);) received.push_back(line);
    EXPECT_EQ(received, words);

    // The same through printf itself, with no shell anywhere.
    std::vector<std::string> direct = {"%s|%s|%s\\n", "a b", "c'd", "e\"f"};
    EXPECT_EQ(exitCodeOf("/usr/bin/printf", direct), 0);
}

TEST(PosixProcess, AProgramThatCannotStartIsReported) {
    struct Case {
        const char* program;
        HostPath folder;
    };
    for (const Case& c :
         {Case{"/nonexistent/program", HostPath()}, Case{"no-such-program-anywhere", HostPath()},
          Case{"/bin/true", HostPath("/nonexistent/folder")}}) {
        std::string error;
        EXPECT_EQ(spawnProgram(c.program, {}, c.folder, error), -1) << c.program;
        EXPECT_NE(error.find(c.program), std::string::npos) << error;
    }
}

TEST(PosixProcess, TerminateEndsTheChild) {
    std::string error;
    pid_t pid = spawnProgram("/bin/sleep", {"30"}, HostPath(), error);
    ASSERT_GT(pid, 0) << error;
    PosixChildProcess child(pid);
    EXPECT_TRUE(child.running());
    child.terminate();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (child.running() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.exitCode(), 128 + 15);
}

TEST(PosixShell, RefusesWhatTheOpenerWouldMisread) {
    PosixShell shell;
    EXPECT_FALSE(shell.openUrl(""));
    EXPECT_FALSE(shell.openUrl("--help"));
    EXPECT_FALSE(shell.openDocument(HostPath()));
    EXPECT_FALSE(shell.startProgram(HostPath(), {}));
    EXPECT_FALSE(shell.startProgram(HostPath("/nonexistent/program"), {"x"}));
}

}  // namespace
}  // namespace qalen::platform
