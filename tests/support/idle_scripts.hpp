// The compiled script files of a game whose "SYSTEM" thread only waits, frame after frame: what a test game
// needs to start when the test is about something else.
#pragma once

#include <map>
#include <string>

#include "base/byte_reader.hpp"
#include "data/build_constants.hpp"

namespace qalen::test {

// Engine names ("qvbin\qvt.qbn") to bytes; the configuration file is not among them.
std::map<std::string, Bytes> idleScriptFiles(const DataKeys& keys = {});

// The files of `qvasmSource` assembled with `keys`, the configuration file left out. The source must
// assemble.
std::map<std::string, Bytes> assembledScriptFiles(const std::string& qvasmSource, const DataKeys& keys = {});

}  // namespace qalen::test
