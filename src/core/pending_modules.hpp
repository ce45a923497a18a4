// Start-up steps whose modules are being written alongside this one. Each does the least that lets a run go
// on and is replaced by a call into its module as soon as that module is in.
#pragma once

#include <string>

namespace qalen {
class Engine;
}

namespace qalen::pending {

enum class AppendedCheck { NothingAppended, PackAppended, ImageSizeUnknown };
// Finds a pack appended to the executable and fills engine.process (appendedPack, appendedPackStart) and the
// screen-saver flag.
AppendedCheck checkAppendedData(Engine& engine);
// The user settings file qvcfg.dat.
void readUserSettings(Engine& engine);
// Installs the numbered-error reporter.
void installErrorReporter(Engine& engine);
// The zlib, PNG and Snappy bindings; false when Snappy is missing.
bool loadSupportLibraries(Engine& engine);
// Builds the pack set. False after reporting.
bool openPackSet(Engine& engine);
// True when the packs hold the configuration or a pack is appended to the executable.
bool releaseMode(const Engine& engine);
// Loads qvbin\qvcfg.qbn: 0 = read, -1 = missing or unreadable, 1 = invalid (both already reported).
int loadEngineConfiguration(Engine& engine);
// Creates the roots of the object trees: "W0", the thread root with "SYSTEM", "S0", "M0".
void createRootObjects(Engine& engine);
// The notices of the libraries the engine uses (engine text): the text of message 100000.
std::string libraryNoticeText();

}  // namespace qalen::pending
