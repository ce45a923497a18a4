// The engine-wide values of the frame cycle, the process and the machine.
//
// One block per Engine (never static storage), so several engines can run in one process. Widths follow the
// values scripts and the frame cycle rely on; the fields of other subsystems live in those subsystems' state.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

namespace qalen {

inline constexpr int kScriptArgCount = 9;  // the program path and up to eight arguments

struct EngineGlobals {
    // --- frame cycle ---
    std::uint8_t runFlag = 1;  // cleared when WM_QUIT arrives; the main loop ends at 0
    // The stop flag of the last numbered error report: stored, not combined, so a later report without the
    // stop flag clears it.
    std::uint8_t quitRequested = 0;
    // Quits from every other source (the end command, window close, the frame cycle, shutdown). Kept apart so
    // no error report can take them back.
    std::uint8_t quitLatched = 0;
    std::uint8_t frameSuspended = 0;  // set while the main window's close confirmation is shown
    std::uint8_t frameThreadMode =
        0;  // read from the configuration; the cycle stays on the main thread anyway
    std::uint64_t frameCount = 0;
    std::uint64_t threadPassCount = 0;
    std::int64_t rerunRequest = 0;
    std::int32_t framesPerSecond = 60;
    std::int32_t frameSkipEnabled = 1;
    std::uint32_t frameIntervalAccu = 0;  // 16.16 fixed point: the fraction of a millisecond carries over
    std::uint32_t lastFrameTime = 0;
    std::uint32_t frameStartTime = 0;
    std::uint8_t skipCompose = 0;
    std::uint8_t skipComposeNext = 0;
    std::uint8_t pacingWait =
        0;  // set while the pacing runs (lets the pump take messages in frame-thread mode)
    std::int32_t windowBusy = 0;  // 1 while an engine window's procedure runs

    // --- machine ---
    std::uint8_t osVersionCode = 0;
    std::uint8_t processorCount = 0;
    std::uint8_t workerCount = 0;
    std::int32_t desktopWidth = 0;
    std::int32_t desktopHeight = 0;
    std::int32_t desktopBits = 0;
    std::int32_t desktopRefresh = 0;  // below 60 is stored as -1
    std::int32_t directXVersion = 0;  // major number shown to scripts

    // --- process (engine text, CP932) ---
    std::array<std::string, kScriptArgCount> args;  // absent arguments are empty
    std::string exePath;
    std::string exeFolder;  // ends in '\'
    std::string instanceName;
    std::string folderMutexName;
    std::string appDataPath;
    std::string documentsPath;
    std::uint8_t restartOnExit = 0;
    std::uint8_t gameFolderReadOnly = 0;  // the game folder refused a temporary file at start-up
    std::uint8_t screenSaverMode = 0;

    // Re-entrant like the original's critical section.
    std::recursive_mutex engineLock;

    // True once any source asked the engine to end.
    bool quitting() const { return quitRequested != 0 || quitLatched != 0; }
};

}  // namespace qalen
