/*
 * Both plug-in steps are empty and leave the engine untouched.
 */
#include "plugins/plugin_lifecycle.hpp"

namespace qalen::plugins {

void loadImagePlugin(Engine&) {}
void releasePlugins(Engine&) {}

}  // namespace qalen::plugins
