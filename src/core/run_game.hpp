// The engine's entry: plays the game that `options` name on `platform`, filling `report` as it goes. Returns
// the process exit status (0 normally, non-zero after an error that stopped the engine). The process entry
// around it only chooses the platform and writes the screenshot and the report afterwards.
#pragma once

#include "core/command_line.hpp"
#include "core/run_report.hpp"
#include "platform/platform.hpp"

namespace qalen {

int runGame(const RunOptions& options, platform::Platform& platform, RunReport& report);

}  // namespace qalen
