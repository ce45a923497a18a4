#include "core/process_entry.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/cp932.hpp"
#include "core/appended_check.hpp"
#include "core/cursor_positions.hpp"
#include "core/engine.hpp"
#include "core/frame_cycle.hpp"
#include "core/message_pump.hpp"
#include "core/shutdown.hpp"
#include "core/startup.hpp"
#include "core/startup_rules.hpp"
#include "core/startup_texts.hpp"
#include "display/display_service.hpp"

namespace qalen {

namespace {

// Guards the start-up phase of every copy of the program on the machine.
constexpr const char* kStartupLockName = "qa-len1";
// The program file name scripts see in args[0].
constexpr const char* kProgramFileName = "qalen.exe";

// Step 2: the program path, the folders scripts see, the lock names and the arguments.
void setUpFolders(Engine& engine) {
    EngineGlobals& g = engine.globals;
    platform::Platform& p = engine.platform;
    engine.process.executablePath = p.systemInfo->executablePath();
    engine.process.gameFolder = p.fileSystem->absolute(engine.options.gameFolder);
    engine.paths.setGameFolder(engine.process.gameFolder);
    g.exeFolder = engine.paths.registerFolder("game", engine.process.gameFolder, {.lowerCase = true});
    g.exePath = g.exeFolder + kProgramFileName;
    g.instanceName = lockNameFromPath(g.exePath);
    g.folderMutexName = lockNameFromPath(g.exeFolder);
    const FolderTextStyle asShown{.lowerCase = false, .trailingBackslash = false};
    g.appDataPath = engine.paths.registerFolder("appdata", p.specialFolders->appData(), asShown);
    g.documentsPath = engine.paths.registerFolder("documents", p.specialFolders->documents(), asShown);

    std::vector<std::string> arguments;
    for (const std::string& utf8 : engine.options.scriptArgs)
        arguments.push_back(cp932::fromUtf8(utf8, '?').value_or(""));
    g.args = scriptArgs(g.exePath, arguments);
}

// Step 6, for an executable that carries the screen-saver flag: false when the arguments end the program.
bool screenSaverArgumentsAllowRun(Engine& engine) {
    const int count = 1 + static_cast<int>(std::min<std::size_t>(engine.options.scriptArgs.size(), 8));
    switch (screenSaverStart(engine.globals.args, count)) {
        case ScreenSaverStart::Run:
            return true;
        case ScreenSaverStart::Preview:  // there is no parent window to preview in on this system
        case ScreenSaverStart::EndAtOnce:
            return false;
        case ScreenSaverStart::ShowInfoBox:
            engine.showMessage(builtInText(startup_text::kInfoCaption),
                               builtInText(startup_text::kScreenSaverInfo));
            return false;
    }
    return false;
}

bool frameLimitReached(const Engine& engine) {
    return engine.options.frameLimit && engine.globals.frameCount >= *engine.options.frameLimit;
}

// Steps 9 and 10: pump, then run frames until WM_QUIT or a limit.
void mainLoop(Engine& engine) {
    EngineGlobals& g = engine.globals;
    pumpMessages(engine);
    while (g.runFlag) {
        if (g.quitting()) {
            // The quit message comes when the main window goes; once it is gone nothing will post it.
            if (!engine.display().state().windows[0].exists) return;
            // A stop asked for outside a frame (an error at start-up) closes the window as a frame's would;
            // otherwise the loop would wait for the player to close it.
            if (!engine.process.closePosted) requestClose(engine);
            engine.platform.clock->sleepMs(1);
            if (engine.waitBudgetExhausted()) return;
        } else {
            if (frameLimitReached(engine)) {
                engine.process.budgetExhausted = true;
                return;
            }
            updateCursorPositions(engine);
            if (runFrame(engine) != 0) requestClose(engine);
            if (engine.waitBudgetExhausted()) return;
        }
        pumpMessages(engine);
    }
}

void releaseLocks(Engine& engine) {
    engine.process.folderLock.reset();
    engine.process.instanceLock.reset();
    engine.process.startupLock.reset();
}

int stopEarly(Engine& engine) {
    engine.requestQuit();
    engine.process.ended = engine.runEnd();
    releaseLocks(engine);
    return 0;
}

}  // namespace

int runEngine(Engine& engine) {
    EngineGlobals& g = engine.globals;
    platform::Platform& p = engine.platform;
    // Headless runs never take single-instance locks: tests run many engines side by side.
    const bool singleInstance = !p.headless();

    // 1. Only one copy starts up at a time.
    if (singleInstance) {
        engine.process.startupLock = p.instanceLocks->tryLock(kStartupLockName);
        if (!engine.process.startupLock) return stopEarly(engine);
    }
    // 2. The paths.
    setUpFolders(engine);
    // 3. A copy for this game already runs: it stays in front, this one ends.
    if (singleInstance) {
        engine.process.instanceLock = p.instanceLocks->tryLock(g.instanceName);
        if (!engine.process.instanceLock) return stopEarly(engine);
    }
    // 4. Start-up of other copies may go on; relative names are taken against the game folder.
    engine.process.startupLock.reset();
    engine.paths.setCurrentFolder(g.exeFolder);

    // 5. The appended-data check.
    if (checkAppendedData(engine) == AppendedCheck::ImageSizeUnknown) {
        engine.showMessage("", builtInText(startup_text::kSizeResourceMissing));
        return stopEarly(engine);
    }
    // 6. Screen-saver arguments.
    if (g.screenSaverMode && !screenSaverArgumentsAllowRun(engine)) return stopEarly(engine);

    // 8-10. Start-up, then the main loop.
    engine.startWaitBudget();
    if (initEngine(engine) == kStartRun) {
        mainLoop(engine);
    } else if (!g.quitting()) {
        engine.requestQuit();  // a quiet stop
    }

    // 11. Shutdown.
    engine.process.ended = engine.runEnd();
    shutdownEngine(engine);
    releaseLocks(engine);
    if (g.restartOnExit && !p.headless())
        p.shell->startProgram(engine.process.executablePath, {engine.process.gameFolder.native()});
    return engine.process.exitCode;
}

}  // namespace qalen
