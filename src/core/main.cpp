// Process entry of the engine: reads the command line, chooses the platform (a window when a display can be
// opened, headless otherwise), runs the game and writes the screenshot and the run report at exit.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/command_line.hpp"
#include "core/run_game.hpp"
#include "core/run_report.hpp"
#include "display/screenshot.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/posix/posix_file_system.hpp"
#include "platform/posix/posix_system_info.hpp"
#include "platform/sdl/sdl_platform.hpp"

namespace {

constexpr int kExitStopped = 1;
constexpr int kExitUsage = 2;

std::unique_ptr<qalen::platform::Platform> makeHeadless(const qalen::RunOptions& options) {
    qalen::platform::HeadlessOptions headless;
    headless.clockStartMs = options.clockStartMs;
    if (options.date) headless.startTime = *options.date;
    // The engine checks its own executable for appended game data, so that fact is the real one.
    headless.facts.executablePath = qalen::platform::runningExecutablePath();
    return qalen::platform::makeHeadlessPlatform(std::move(headless));
}

// What is wrong with the game folder named on the command line, or empty when it can be played from. The
// current folder (no name given) always exists.
std::string gameFolderProblem(const qalen::HostPath& folder) {
    if (folder.empty()) return {};
    std::vector<qalen::platform::DirEntry> entries;
    switch (qalen::platform::PosixFileSystem().listDirectory(folder, entries)) {
        case qalen::platform::FsError::NotFound:
            return "no such folder: " + folder.native();
        case qalen::platform::FsError::NotADirectory:
            return "not a folder: " + folder.native();
        default:
            return {};  // a folder that cannot be read is the engine's to report
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qalen;
    std::string error;
    std::optional<RunOptions> options =
        parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "qalen: %s\nRun 'qalen --help' to see the options.\n", error.c_str());
        return kExitUsage;
    }
    if (options->help) {
        std::fputs(commandLineHelp().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("qalen %s\n", QALEN_VERSION);
        return 0;
    }
    if (std::string problem = gameFolderProblem(options->gameFolder); !problem.empty()) {
        std::fprintf(stderr, "qalen: %s\n", problem.c_str());
        return kExitUsage;
    }

    std::unique_ptr<platform::Platform> platform;
    if (!options->headless) {
        std::string whyNot;
        platform = platform::makeSdlPlatform(whyNot);
        if (!platform) std::fprintf(stderr, "qalen: %s; running headless\n", whyNot.c_str());
    }
    if (!platform) platform = makeHeadless(*options);

    RunReport report;
    int status = 0;
    try {
        status = runGame(*options, *platform, report);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qalen: the engine stopped on an internal failure: %s\n", e.what());
        report.ended = RunEnd::Error;
        status = kExitStopped;
    }
    if (report.ended == RunEnd::Error && status == 0) status = kExitStopped;

    if (!options->screenshot.empty() &&
        !saveScreenshot(*platform->display, 0, *platform->fileSystem, options->screenshot, error)) {
        std::fprintf(stderr, "qalen: %s\n", error.c_str());
        if (status == 0) status = kExitOutputFailed;
    }
    // Written at every exit that gets this far, start-up failures included.
    if (!options->report.empty() && !writeRunReport(*platform->fileSystem, options->report, report, error)) {
        std::fprintf(stderr, "qalen: %s\n", error.c_str());
        if (status == 0) status = kExitOutputFailed;
    }
    return status;
}
