/*
 * Makes a private folder with mkdtemp under an absolute $TMPDIR, or under /tmp, and removes it
 * recursively on destruction.
 */
#include "platform/posix/private_temp_folder.hpp"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace qalen::platform {

PrivateTempFolder::PrivateTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/qalen-headless-XXXXXX";
    // mkdtemp makes the folder with mode 0700 under a name nobody could predict.
    if (::mkdtemp(pattern.data()))
        path_ = HostPath(pattern);
    else
        std::fprintf(stderr, "qalen: could not make a temporary folder in %s: %s\n", pattern.c_str(),
                     std::strerror(errno));
}

PrivateTempFolder::~PrivateTempFolder() {
    std::error_code ignored;
    // Errors are collected in `ignored`, so a failed removal neither throws nor stops destruction.
    if (!path_.empty()) std::filesystem::remove_all(path_.native(), ignored);
}

}  // namespace qalen::platform
