#include "core/shutdown.hpp"

#include "core/engine.hpp"
#include "display/display_lifecycle.hpp"
#include "graphics/graphics_lifecycle.hpp"
#include "plugins/plugin_lifecycle.hpp"
#include "save/save_lifecycle.hpp"
#include "sound/sound_lifecycle.hpp"
#include "text/text_lifecycle.hpp"
#include "video/video_lifecycle.hpp"

namespace qalen {

void shutdownEngine(Engine& engine) {
    // The sound tick finishes first; there is no frame thread to wait for.
    sound::shutdownSound(engine);
    engine.requestQuit();
    graphics::stopWorkers(engine);
    video::stopVideo(engine);
    display::shutdownDisplay(engine);
    text::shutdownText(engine);
    save::freeMemoryRows(engine);
    plugins::releasePlugins(engine);
}

}  // namespace qalen
