#include "core/frame_cycle.hpp"

#include "core/engine.hpp"
#include "core/frame_pacing.hpp"
#include "display/display_lifecycle.hpp"
#include "graphics/graphics_lifecycle.hpp"
#include "script/script_lifecycle.hpp"
#include "video/video_lifecycle.hpp"

namespace qalen {

namespace {

constexpr int kWindows = display::kWindowCount;

bool composingAllowed(const Engine& engine) {
    return engine.globals.skipCompose == 0 && !video::windowMovieHoldsComposition(engine);
}

}  // namespace

int runFrame(Engine& engine) {
    EngineGlobals& g = engine.globals;
    g.frameCount += 1;
    engine.platform.input->frameStarted(g.frameCount);
    if (g.frameSuspended) return 0;
    if (g.quitting()) return 1;

    video::advanceLayerMovie(engine);
    display::updateInput(engine);

    // A command that starts a thread asks for another pass, so the new thread runs in this frame.
    do {
        g.rerunRequest = 0;
        g.threadPassCount += 1;
        if (script::runThreadPass(engine) != 0) engine.requestQuit();
        if (g.quitting()) return 1;
    } while (g.rerunRequest != 0);

    graphics::updateLayerTree(engine);
    if (composingAllowed(engine)) {
        for (int window = 0; window < kWindows; ++window)
            if (graphics::composeWindow(engine, window) != 0) return 1;
    }

    display::WindowRecord& main = engine.display.windows[0];
    if (!engine.display.firstFrameShown) {
        engine.display.firstFrameShown = true;
        if (main.showAtFirstFrame == 1 && main.exists) engine.platform.display->show(0, true);
    }

    if (engine.frameWorkHook) engine.frameWorkHook(engine);
    g.skipComposeNext = waitFrameInterval(engine) ? 1 : 0;

    display::updateCaptionMenuWindow(engine);
    if (composingAllowed(engine)) {
        for (int window = 0; window < kWindows; ++window)
            if (display::presentWindow(engine, window) != 0) return 1;
        graphics::endOfFrame(engine);
    }
    display::showRequestedPopupMenu(engine);

    g.skipCompose = g.skipComposeNext;
    return g.quitting() ? 1 : 0;
}

void requestClose(Engine& engine) {
    engine.requestQuit();
    engine.process.closePosted = true;
    engine.messageQueue.post(WM_CLOSE, 0);
}

}  // namespace qalen
