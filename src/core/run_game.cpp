// One run of the engine for the qalen program: the command line's options become the engine's, the engine
// plays the game, and the report receives how the run went.
#include "core/run_game.hpp"

#include <iostream>
#include <limits>
#include <memory>

#include "core/engine.hpp"
#include "core/engine_script_runtime.hpp"
#include "core/message_sinks.hpp"
#include "core/process_entry.hpp"
#include "core/report_variables.hpp"
#include "core/text_out.hpp"
#include "sound/mixer.hpp"
#include "sound/sound_service.hpp"
#include "sound/wav_writer.hpp"
#include "text/text_service.hpp"

namespace qalen {

EngineOptions engineOptionsFor(const RunOptions& options, bool headless) {
    EngineOptions e;
    // An empty game folder means the current folder, ".".
    e.gameFolder = options.gameFolder.empty() ? HostPath(".") : options.gameFolder;
    e.scriptArgs = options.scriptArgs;
    // frameLimit(headless) uses the largest uint64 to mean no limit, so only a real limit fills
    // the engine's optional; otherwise the main loop never stops on frame count.
    const std::uint64_t limit = options.frameLimit(headless);
    if (limit != std::numeric_limits<std::uint64_t>::max()) e.frameLimit = limit;
    e.scriptKeyText = options.scriptKeyText;
    e.packNameKey = options.packNameKey;
    e.packLengthSwaps = options.packLengthSwaps;
    e.compiler = options.compiler;
    e.fullScreen = options.fullScreen;
    e.saveFolder = options.saveDir;
    e.workers = options.workers;
    e.simd = options.simd;
    return e;
}

void fillRunReport(const Engine& engine, const RecordingMessageSink& sink, RunReport& report) {
    report.frames = engine.globals.frameCount;
    report.ended = engine.process.ended;
    report.errors = sink.errors;
    report.messages = sink.messages;
    // Variables are read only when the script runtime was made; a run that stopped before the
    // one-time tables leaves the report's variable list empty.
    if (engine.scriptRuntime) report.variables = reportVariables(engine.scriptRuntime->machine().variables);
}

int runGame(const RunOptions& options, platform::Platform& platform, RunReport& report) {
    // The sink is declared before the engine, so it outlives the engine that is given it here;
    // afterwards it supplies the report's errors and messages.
    std::unique_ptr<RecordingMessageSink> sink = makeMessageSink(platform, std::cerr);
    Engine engine(platform, *sink, engineOptionsFor(options, platform.headless()));
    // Recording is switched on before the run so that recordedOutput afterwards holds the whole
    // mix.
    if (!options.audioOut.empty()) engine.sound().recordOutput();
    if (!options.textOut.empty()) {
        auto out = makeTextOut(options.textOut, platform, std::cout, std::cerr);
        // A text output that cannot be made ends the run before the engine starts.
        if (!out) return kExitOutputFailed;
        engine.text().set_text_out(std::move(out));
    }
    int exitCode = runEngine(engine);
    // A quiet stop may leave a reason, as when no game is found; it is printed to standard error.
    if (!engine.process.quietStopReason.empty())
        std::cerr << "qalen: " << engine.process.quietStopReason << '\n';
    fillRunReport(engine, *sink, report);
    if (!options.audioOut.empty()) {
        const std::vector<float> mixed = engine.sound().recordedOutput();
        // Encoded as 16-bit WAV with two channels at the mixer's output rate.
        const Bytes wav = sound::encodeWav16(mixed, 2, engine.sound().mixer().outputRate());
        if (platform.fileSystem->writeFileAtomic(options.audioOut, wav) != platform::FsError::None) {
            std::cerr << "qalen: could not write the audio to " << options.audioOut.native() << '\n';
            // A failed audio write turns a successful run into kExitOutputFailed but keeps any
            // non-zero exit code the engine already returned.
            if (exitCode == 0) exitCode = kExitOutputFailed;
        }
    }
    return exitCode;
}

}  // namespace qalen
