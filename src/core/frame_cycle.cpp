/*
 * Runs one engine frame in a fixed order. It counts the frame, advances the layer movie and input,
 * and runs script-thread passes until none asks for a rerun. Then it updates and composes the
 * layer tree, shows the main window at the first frame, paces, and presents each window. A frame
 * that pacing found too late sets skipCompose for the following frame, which then neither composes
 * nor presents. A window movie that holds composition does the same.
 */
#include "core/frame_cycle.hpp"

#include "core/engine.hpp"
#include "core/frame_pacing.hpp"
#include "core/script_lifecycle.hpp"
#include "display/display_service.hpp"
#include "graphics/layer_service.hpp"
#include "video/video_service.hpp"

namespace qalen {

namespace {

constexpr int kWindows = display::kWindowCount;

bool composingAllowed(Engine& engine) {
    return engine.globals.skipCompose == 0 && !engine.video().windowMovieHoldsComposition();
}

}  // namespace

int runFrame(Engine& engine) {
    EngineGlobals& g = engine.globals;
    // The count and the input notice come before the suspend check, so suspended frames are still
    // counted.
    g.frameCount += 1;
    engine.platform.input->frameStarted(g.frameCount);
    // A suspended frame returns 0 (go on) without running scripts or drawing.
    if (g.frameSuspended) return 0;
    if (g.quitting()) return 1;

    engine.video().advanceLayerMovie();
    engine.display().updateInput(engine.platform.clock->nowMs());

    // A command that starts a thread asks for another pass, so the new thread runs in this frame.
    do {
        // Cleared before each pass, so only a request made during that pass repeats the loop.
        g.rerunRequest = 0;
        g.threadPassCount += 1;
        if (script::runThreadPass(engine) == PassOutcome::EngineMustClose) engine.requestQuit();
        if (g.quitting()) return 1;
    } while (g.rerunRequest != 0);

    if (engine.afterScriptsHook) engine.afterScriptsHook(engine);
    engine.layers().updateLayerTree();
    if (composingAllowed(engine)) {
        for (int window = 0; window < kWindows; ++window)
            if (engine.layers().composeWindow(window, static_cast<std::int64_t>(g.frameCount)) ==
                graphics::ComposeOutcome::CloseRequested)
                return 1;
    }

    display::WindowRecord& main = engine.display().state().windows[0];
    // The flag is set before showing, so the main window is shown at most once, and only when
    // showAtFirstFrame is exactly 1.
    if (!engine.display().state().firstFrameShown) {
        engine.display().state().firstFrameShown = true;
        if (main.showAtFirstFrame == 1 && main.exists) engine.platform.display->show(0, true);
    }

    if (engine.frameWorkHook) engine.frameWorkHook(engine);
    // Kept in skipComposeNext rather than skipCompose, so the presentation below still follows
    // this frame's decision.
    g.skipComposeNext = waitFrameInterval(engine) ? 1 : 0;

    engine.display().updateCaptionMenuWindow();
    if (composingAllowed(engine)) {
        for (int window = 0; window < kWindows; ++window)
            if (engine.display().presentWindow(window) == display::PresentOutcome::CloseRequested) return 1;
        engine.layers().endOfFrame();
    }
    engine.display().showRequestedPopupMenu();

    g.skipCompose = g.skipComposeNext;
    return g.quitting() ? 1 : 0;
}

void requestClose(Engine& engine) {
    engine.requestQuit();
    // Besides asking to quit, marks WM_CLOSE as posted and queues it for the main window.
    engine.process.closePosted = true;
    engine.messageQueue.post(WM_CLOSE, 0);
}

}  // namespace qalen
