// Start-up and shutdown steps of the plug-ins.
//
// The WebP image plug-in is not built yet; the character-animation and touch libraries are never available,
// so GPU drawing is never forced on by them.
#pragma once

namespace qalen {
class Engine;
}

namespace qalen::plugins {

// Loads the WebP image plug-in (optional: a failure is not an error).
void loadImagePlugin(Engine& engine);
// Releases every loaded plug-in.
void releasePlugins(Engine& engine);

}  // namespace qalen::plugins
