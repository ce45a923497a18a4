// A fresh folder under the system's temporary folder, removed with everything in it when the object goes
// away.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/host_path.hpp"

namespace qalen::test {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qalen-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    HostPath host() const { return HostPath(path_); }
    HostPath operator/(const std::string& relative) const { return host() / relative; }

  private:
    std::string path_;
};

}  // namespace qalen::test
