/*
 * Works out the user's special folders from an XdgEnvironment snapshot that fromProcess takes
 * once. appData and configDir use their XDG variable only when it holds an absolute path;
 * otherwise they use a folder under home. documents reads XDG_DOCUMENTS_DIR from user-dirs.dirs
 * under the config folder on every call. runtimeDir uses $XDG_RUNTIME_DIR; without it, runtimeDir
 * makes or checks a private folder under tempRoot.
 */
#include "platform/posix/posix_user_folders.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

namespace qalen::platform {

namespace {

// This keeps "unset" apart from "set but empty", which usableAbsolute then rejects.
std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

bool usableAbsolute(const std::optional<std::string>& value) {
    return value && !value->empty() && value->front() == '/';
}

std::string passwordDatabaseHome(uid_t uid) {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf can return -1 when it gives no size, and then 16 KiB is used.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return {};
}

// The value of `key` in a user-dirs.dirs file: KEY="$HOME/path" or KEY="/absolute/path", shell-quoted.
std::optional<std::string> userDirsValue(const std::string& fileName, std::string_view key,
                                         const std::string& home) {
    std::ifstream file(fileName);
    std::string line;
    std::optional<std::string> result;
    while (std::getline(file, line)) {
        std::string_view text(line);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        if (!text.starts_with(key) || text.substr(key.size(), 1) != "=") continue;
        text.remove_prefix(key.size() + 1);
        if (text.size() < 2 || text.front() != '"') continue;
        std::string value;
        bool closed = false;
        for (std::size_t i = 1; i < text.size(); ++i) {
            // A backslash keeps the next character literally, even when that character is a quote.
            // A line whose quote is never closed is skipped.
            if (text[i] == '\\' && i + 1 < text.size()) {
                value.push_back(text[++i]);
            } else if (text[i] == '"') {
                closed = true;
                break;
            } else {
                value.push_back(text[i]);
            }
        }
        if (!closed) continue;
        // "$HOME/Docs" with home "/home/u" gives "/home/u/Docs", and a bare "$HOME" gives the home
        // itself. "$HOMEX" is rejected, and so is any other relative value.
        if (value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/')) {
            result = home;
            result->append(value, 5);
        } else if (!value.empty() && value.front() == '/') {
            result = value;
        }
    }
    return result;  // the last valid line wins, as when the file is sourced by a shell
}

}  // namespace

XdgEnvironment XdgEnvironment::fromProcess() {
    XdgEnvironment env;
    env.userId = static_cast<unsigned>(::getuid());
    std::optional<std::string> home = environmentValue("HOME");
    // $HOME counts only when it is absolute. Otherwise the password database is used, and "/" when
    // that fails too.
    env.home = usableAbsolute(home) ? *home : passwordDatabaseHome(::getuid());
    if (env.home.empty()) env.home.assign(1, '/');
    env.dataHome = environmentValue("XDG_DATA_HOME");
    env.configHome = environmentValue("XDG_CONFIG_HOME");
    env.runtimeDir = environmentValue("XDG_RUNTIME_DIR");
    return env;
}

HostPath PosixSpecialFolders::homeRelative(const std::optional<std::string>& variable,
                                           const char* fallback) const {
    if (usableAbsolute(variable)) return HostPath(*variable);
    return HostPath(env_.home) / fallback;
}

HostPath PosixSpecialFolders::appData() {
    return homeRelative(env_.dataHome, ".local/share");
}

HostPath PosixSpecialFolders::configDir() {
    return homeRelative(env_.configHome, ".config");
}

HostPath PosixSpecialFolders::documents() {
    std::optional<std::string> fromFile =
        userDirsValue((configDir() / "user-dirs.dirs").native(), "XDG_DOCUMENTS_DIR", env_.home);
    if (fromFile) return HostPath(*fromFile);
    return HostPath(env_.home) / "Documents";
}

HostPath PosixSpecialFolders::runtimeDir() {
    if (usableAbsolute(env_.runtimeDir)) return HostPath(*env_.runtimeDir);
    HostPath folder = HostPath(env_.tempRoot) / ("qalen-" + std::to_string(env_.userId));
    const std::string& path = folder.native();
    // EEXIST is accepted, because the folder may be left from an earlier run. The checks that
    // follow decide whether it can be used.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return HostPath();
    struct stat st {};
    // lstat does not follow links, so a symlink at this name fails S_ISDIR, just as a folder owned
    // by someone else fails the owner check.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != env_.userId)
        return HostPath();
    // The mask keeps the setuid, setgid and sticky bits, so any difference from exactly 0700, such
    // as 0755 or 01700, is fixed with chmod.
    if ((st.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0) return HostPath();
    return folder;
}

}  // namespace qalen::platform
