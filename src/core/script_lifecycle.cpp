/*
 * Wraps the engine's script runtime for start-up and the frame cycle. initScriptTables creates the
 * runtime once and seeds both random generators. The other three calls act only when the runtime
 * exists; otherwise they return false or Continue, or do nothing.
 */
#include "core/script_lifecycle.hpp"

#include <memory>

#include "core/engine.hpp"
#include "core/engine_script_runtime.hpp"
#include "script/thread_walk.hpp"

namespace qalen::script {

void initScriptTables(Engine& engine) {
    // Only the first call makes the tables.
    if (engine.scriptRuntime) return;
    engine.scriptRuntime = std::make_unique<EngineScriptRuntime>(engine);
    engine.scriptRuntime->machine().mersenneTwister.seed(engine.platform.clock->timeGetTime());
    engine.cRuntimeRandom.seed(static_cast<std::uint32_t>(engine.platform.localTime->unixSeconds()));
}

bool loadCompiledScripts(Engine& engine) {
    return engine.scriptRuntime && engine.scriptRuntime->machine().loadAll();
}

void resetScriptTimers(Engine& engine) {
    if (!engine.scriptRuntime) return;
    // The timer bases change under the engine lock, which is recursive, so a caller on the same
    // thread that already holds it does not deadlock.
    std::lock_guard<std::recursive_mutex> lock(engine.globals.engineLock);
    engine.scriptRuntime->timers.resetBases(engine.platform.clock->timeGetTime());
}

PassOutcome runThreadPass(Engine& engine) {
    return engine.scriptRuntime ? qalen::runThreadPass(engine.scriptRuntime->machine())
                                : PassOutcome::Continue;
}

}  // namespace qalen::script
