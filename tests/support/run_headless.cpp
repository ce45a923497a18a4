/*
 * Builds a headless platform from the test's options and seeds it with scheduled input and file
 * faults. It then runs an engine on it for a fixed number of frames. Afterwards it copies the
 * report, window 0's last picture, the captured audio, the messages and errors, and the final
 * clock reading into one result.
 */
#include "support/run_headless.hpp"

#include <sstream>

#include "core/engine.hpp"
#include "core/message_sinks.hpp"
#include "core/process_entry.hpp"
#include "core/run_game.hpp"

namespace qalen::test {

HeadlessRun runHeadless(const HostPath& gameFolder, std::uint64_t frames, const HeadlessRunOptions& options) {
    platform::HeadlessOptions headless;
    headless.clockStartMs = options.clockStartMs;
    headless.audioDevice = options.audioDevice;
    std::unique_ptr<platform::HeadlessPlatform> platform =
        platform::makeHeadlessPlatform(std::move(headless));
    // Input and faults are registered on the platform before the engine is built or run.
    for (const auto& [frame, event] : options.inputAtFrame)
        platform->injectedInput().pushAtFrame(frame, event);
    for (const auto& [time, event] : options.inputAtTime) platform->injectedInput().pushAtTime(time, event);
    for (const platform::FsFault& fault : options.fileFaults)
        platform->faultInjectingFileSystem().addFault(fault);

    std::ostringstream log;
    RecordingMessageSink sink(log);
    EngineOptions engineOptions;
    engineOptions.gameFolder = gameFolder;
    engineOptions.frameLimit = frames;
    engineOptions.scriptArgs = options.scriptArgs;
    engineOptions.osBuildNumber = options.osBuildNumber;
    engineOptions.workers = options.workers;
    engineOptions.saveFolder = options.saveDir;
    Engine engine(*platform, sink, engineOptions);
    // The optional frame cost is slept on the virtual clock first, so it counts toward that
    // frame's time before the test's own hook looks at the engine.
    engine.frameWorkHook = [&](Engine& e) {
        if (options.frameCostMs) platform->virtualClock().sleepMs(options.frameCostMs(e.globals.frameCount));
        if (options.everyFrame) options.everyFrame(e);
    };

    if (options.afterScripts) engine.afterScriptsHook = options.afterScripts;
    HeadlessRun run;
    // Everything below is read after runEngine returns, from the platform and sink that outlived
    // the run.
    run.exitCode = runEngine(engine);
    fillRunReport(engine, sink, run.report);
    run.lastFrame = platform->display->lastFrame(0);
    run.audio = platform->capturedAudio().captured();
    // Messages and errors are copied out of the filled report.
    run.messages = run.report.messages;
    run.errors = run.report.errors;
    run.endClockMs = platform->clock->nowMs();
    return run;
}

}  // namespace qalen::test
