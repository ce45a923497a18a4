// A fresh folder only this user can enter, under $TMPDIR (else /tmp), removed with everything in it when the
// object goes away. Headless runs keep their application-data and similar folders here, so a run never sees
// what an earlier run left behind and never uses a folder name someone else could have prepared.
#pragma once

#include "platform/host_path.hpp"

namespace qalen::platform {

class PrivateTempFolder {
  public:
    PrivateTempFolder();
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    // Empty when the folder could not be made.
    const HostPath& path() const { return path_; }

  private:
    HostPath path_;
};

}  // namespace qalen::platform
