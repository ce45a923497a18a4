/*
 * Builds the engine's services from the platform and message sink and answers questions that need
 * several of them: the wait budget and how the run ended. Services reach one another through
 * references passed in at construction.
 */
#include "core/engine.hpp"

#include <utility>

#include "core/engine_script_runtime.hpp"
#include "core/engine_sound_host.hpp"
#include "data/data_files.hpp"
#include "display/display_service.hpp"
#include "graphics/layer_service.hpp"
#include "plugins/plugin_service.hpp"
#include "save/save_service.hpp"
#include "sound/sound_service.hpp"
#include "text/text_service.hpp"
#include "video/video_service.hpp"

namespace qalen {

// Members are initialised in declaration order, not in the order of this list. The display service
// takes *layers_, so layers_ must stay declared before display_.
Engine::Engine(platform::Platform& platform, MessageSink& sink, EngineOptions options)
    : platform(platform),
      sink(sink),
      options(std::move(options)),
      errorReporter(sink, globals.quitRequested),
      paths(*platform.fileSystem),
      soundHost_(std::make_unique<EngineSoundHost>(*this)),
      layers_(std::make_unique<graphics::LayerService>(errorReporter, sink)),
      display_(std::make_unique<display::DisplayService>(*platform.display, globals, messageQueue,
                                                         errorReporter, sink, *layers_)),
      sound_(std::make_unique<sound::SoundService>(errorReporter, *soundHost_)),
      text_(std::make_unique<text::TextService>(errorReporter)),
      saves_(std::make_unique<save::SaveService>(*platform.fileSystem, *platform.specialFolders,
                                                 platform.registry.get(), supportLibraries)),
      video_(std::make_unique<video::VideoService>()),
      plugins_(std::make_unique<plugins::PluginService>()) {
    // Connecting the save service to the layer tree needs both services to exist, so it is done in
    // the constructor body.
    saves_->useLayerTree(*layers_, errorReporter);
}

Engine::~Engine() = default;

void Engine::showMessage(const std::string& caption, const std::string& text) {
    sink.message(ShownMessage{caption, text});
}

void Engine::showLibraryNotices() {
    showMessage("License Information", errorReporter.textOf(error_code::kLibraryNotice));
}

void Engine::startWaitBudget() {
    // The budget counts from the clock's current reading together with the run's frame limit.
    waitBudget_ = WaitBudget(platform.clock->nowMs(), options.frameLimit);
}

bool Engine::waitBudgetExhausted() {
    // Once exhaustion is recorded it stays set, even if a later check of the budget would say
    // otherwise.
    if (!process.budgetExhausted && waitBudget_.exhausted(platform.clock->nowMs()))
        process.budgetExhausted = true;
    return process.budgetExhausted;
}

RunEnd Engine::runEnd() const {
    // A stop error explains the end best, then the player's close, then any other quit.
    if (globals.quitRequested) return RunEnd::Error;
    if (display_->closedByUser()) return RunEnd::Closed;
    if (globals.quitLatched) return RunEnd::Quit;
    return RunEnd::Frames;
}

}  // namespace qalen
