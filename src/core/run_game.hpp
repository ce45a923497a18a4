// The engine's entry: plays the game that `options` name on `platform`, filling `report` as it goes. Returns
// the process exit status (0 normally, non-zero after an error that stopped the engine). The process entry
// around it only chooses the platform and writes the screenshot and the report afterwards.
#pragma once

#include "core/command_line.hpp"
#include "core/engine_options.hpp"
#include "core/run_report.hpp"
#include "platform/platform.hpp"

namespace qalen {

class Engine;
class RecordingMessageSink;

// The exit status when the run went well but a file asked for (report, screenshot, audio) was not written.
inline constexpr int kExitOutputFailed = 3;

// The engine's options for a run of the program (a frame limit only when one applies).
EngineOptions engineOptionsFor(const RunOptions& options, bool headless);
// Frames, how the run ended, and every error and message the sink recorded.
void fillRunReport(const Engine& engine, const RecordingMessageSink& sink, RunReport& report);

int runGame(const RunOptions& options, platform::Platform& platform, RunReport& report);

}  // namespace qalen
