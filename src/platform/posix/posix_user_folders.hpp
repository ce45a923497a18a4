// The special folders on POSIX desktops, following the XDG base-directory and user-dirs conventions.
#pragma once

#include <optional>
#include <string>

#include "platform/services.hpp"

namespace qalen::platform {

// The environment the folders are derived from, captured once so the rules can be tested with any values.
struct XdgEnvironment {
    std::string home;                     // $HOME, else the user's home from the password database, else "/"
    std::optional<std::string> dataHome;  // $XDG_DATA_HOME
    std::optional<std::string> configHome;  // $XDG_CONFIG_HOME
    std::optional<std::string> runtimeDir;  // $XDG_RUNTIME_DIR
    unsigned userId = 0;
    std::string tempRoot = "/tmp";  // where the fallback runtime folder is made

    static XdgEnvironment fromProcess();
};

class PosixSpecialFolders final : public SpecialFolders {
  public:
    explicit PosixSpecialFolders(XdgEnvironment environment) : env_(std::move(environment)) {}

    // XDG variables that are unset, empty or relative are ignored, as the base-directory rules require.
    HostPath appData() override;    // $XDG_DATA_HOME, else ~/.local/share
    HostPath documents() override;  // XDG_DOCUMENTS_DIR from <configDir>/user-dirs.dirs, else ~/Documents
    // $XDG_RUNTIME_DIR, else <tempRoot>/qalen-<uid>, created with mode 0700. That folder is used only when it
    // is a real folder owned by this user (its mode is then tightened to 0700): a folder someone else made in
    // the shared temporary folder could intercept lock files. Without a usable folder the result is empty.
    HostPath runtimeDir() override;
    HostPath configDir() override;  // $XDG_CONFIG_HOME, else ~/.config

  private:
    HostPath homeRelative(const std::optional<std::string>& variable, const char* fallback) const;

    XdgEnvironment env_;
};

}  // namespace qalen::platform
