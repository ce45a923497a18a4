// The plug-ins: the WebP image plug-in; the character-animation and touch libraries are never available, so
// GPU drawing is never forced on by them.
//
// The WebP plug-in is not built yet: loading does nothing.
#pragma once

namespace qalen::plugins {

class PluginService {
  public:
    // Loads the WebP image plug-in (optional: a failure is not an error).
    void loadImagePlugin() {}
    // Releases every loaded plug-in.
    void releaseAll() {}
};

}  // namespace qalen::plugins
