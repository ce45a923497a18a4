#include "core/shutdown.hpp"

#include "core/engine.hpp"
#include "display/display_service.hpp"
#include "graphics/layer_service.hpp"
#include "plugins/plugin_service.hpp"
#include "save/save_service.hpp"
#include "sound/sound_service.hpp"
#include "text/text_service.hpp"
#include "video/video_service.hpp"

namespace qalen {

void shutdownEngine(Engine& engine) {
    // The sound tick finishes first; there is no frame thread to wait for.
    engine.sound().shutdown();
    engine.requestQuit();
    engine.layers().stopWorkers();
    engine.video().stopAll();
    engine.display().shutdown();
    engine.text().shutdown();
    engine.saves().freeMemoryRows();
    engine.plugins().releaseAll();
}

}  // namespace qalen
