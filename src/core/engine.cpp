#include "core/engine.hpp"

#include <utility>

#include "script/engine_script_runtime.hpp"

namespace qalen {

Engine::Engine(platform::Platform& platform, MessageSink& sink, EngineOptions options)
    : platform(platform),
      sink(sink),
      options(std::move(options)),
      errorReporter(sink, globals.quitRequested),
      paths(*platform.fileSystem),
      layerTree(errorReporter),
      soundTree(errorReporter),
      menuTree(errorReporter) {}

Engine::~Engine() = default;

void Engine::showMessage(const std::string& caption, const std::string& text) {
    sink.message(ShownMessage{caption, text});
}

void Engine::showLibraryNotices() {
    showMessage("License Information", errorReporter.textOf(BuiltInErrorTexts::kLibraryNoticeCode));
}

void Engine::startWaitBudget() {
    waitBudget_ = WaitBudget(platform.clock->nowMs(), options.frameLimit);
}

bool Engine::waitBudgetExhausted() {
    if (!process.budgetExhausted && waitBudget_.exhausted(platform.clock->nowMs()))
        process.budgetExhausted = true;
    return process.budgetExhausted;
}

RunEnd Engine::runEnd() const {
    // A stop error explains the end best, then the player's close, then any other quit.
    if (globals.quitRequested) return RunEnd::Error;
    if (process.closedByUser) return RunEnd::Closed;
    if (globals.quitLatched) return RunEnd::Quit;
    return RunEnd::Frames;
}

}  // namespace qalen
