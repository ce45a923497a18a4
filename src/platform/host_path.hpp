// A path on the host file system, as the operating system spells it (UTF-8 on Linux).
//
// Kept distinct from engine text (CP932 bytes) so the two can never be mixed up: conversions between them
// live in data/host_path, the only place that knows how engine names map onto host files.
#pragma once

#include <string>
#include <utility>

namespace qalen {

class HostPath {
  public:
    HostPath() = default;
    explicit HostPath(std::string native) : native_(std::move(native)) {}

    const std::string& native() const { return native_; }
    bool empty() const { return native_.empty(); }
    // Appends one component (or a relative path) with a '/' between.
    HostPath operator/(const std::string& component) const {
        if (native_.empty()) return HostPath(component);
        if (native_.back() == '/') return HostPath(native_ + component);
        return HostPath(native_ + "/" + component);
    }
    HostPath parent() const {
        auto slash = native_.find_last_of('/');
        if (slash == std::string::npos) return HostPath();
        if (slash == 0) return HostPath("/");
        return HostPath(native_.substr(0, slash));
    }
    std::string filename() const {
        auto slash = native_.find_last_of('/');
        return slash == std::string::npos ? native_ : native_.substr(slash + 1);
    }
    friend bool operator==(const HostPath&, const HostPath&) = default;
    friend auto operator<=>(const HostPath&, const HostPath&) = default;

  private:
    std::string native_;
};

}  // namespace qalen
