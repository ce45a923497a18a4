// Start-up steps whose modules are being written alongside this one. Each does the least that lets a run go
// on and is replaced by a call into its module as soon as that module is in.
#pragma once

#include <string>

#include "data/byte_reader.hpp"

namespace qalen {
class Engine;
}

namespace qalen::pending {

enum class AppendedCheck { NothingAppended, PackAppended, ImageSizeUnknown };
// Finds a pack appended to the executable and fills engine.process (appendedPack, appendedPackStart) and the
// screen-saver flag.
AppendedCheck checkAppendedData(Engine& engine);
// The zlib, PNG and Snappy bindings; false when Snappy is missing.
bool loadSupportLibraries(Engine& engine);
// Builds the pack set. False after reporting.
bool openPackSet(Engine& engine);
// True when the packs hold the configuration or a pack is appended to the executable.
bool releaseMode(const Engine& engine);
// Reads a data file whole, as the data-file lookup will: 0, or -1 after reporting.
int loadDataFile(Engine& engine, const std::string& name, Bytes& out);

}  // namespace qalen::pending
