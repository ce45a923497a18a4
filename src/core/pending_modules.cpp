/*
 * Answers four start-up questions with fixed values: nothing appended, libraries and pack set
 * ready, release mode off. It reads a data file by resolving its name through the engine's paths
 * and reading it whole.
 */
#include "core/pending_modules.hpp"

#include "core/engine.hpp"

namespace qalen::pending {

namespace {
constexpr int kErrorFileMissing = 104060;
constexpr int kErrorFileUnreadable = 104010;
}  // namespace

AppendedCheck checkAppendedData(Engine&) {
    return AppendedCheck::NothingAppended;
}
bool loadSupportLibraries(Engine&) {
    return true;
}
bool openPackSet(Engine&) {
    return true;
}
bool releaseMode(const Engine&) {
    return false;
}

int loadDataFile(Engine& engine, const std::string& name, Bytes& out) {
    const auto host = engine.paths.resolveDataName(name);
    // A name that does not resolve is reported with the name as its only argument, before any read
    // is tried.
    if (!host) {
        engine.errors().report(kErrorFileMissing, {name}, true);
        return -1;
    }
    if (engine.platform.fileSystem->readFile(*host, out) != platform::FsError::None) {
        engine.errors().report(kErrorFileUnreadable, {name}, true);
        return -1;
    }
    return 0;
}

}  // namespace qalen::pending
