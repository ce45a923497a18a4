// Runs one of the built programs as a user would, without a display, and keeps what it wrote to stderr.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace qalen::test {

struct ProgramRun {
    int status = -1;
    std::string errors;  // what the program wrote to stderr
};

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `program` is a path without characters the shell would interpret; `args` are shell words already quoted
// where needed. Standard error goes to `errorsFile` (overwritten) and comes back in the result.
inline ProgramRun runProgram(const std::string& program, const std::string& args,
                             const std::string& errorsFile) {
    std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY " + program + " " + args + " >/dev/null 2>" + errorsFile;
    int raw = std::system(command.c_str());
    ProgramRun result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.errors = readWholeFile(errorsFile);
    return result;
}

}  // namespace qalen::test
