#include "core/startup.hpp"

#include <algorithm>
#include <string>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"
#include "base/show_message.hpp"
#include "core/engine.hpp"
#include "core/game_keys_file.hpp"
#include "core/os_version.hpp"
#include "core/script_lifecycle.hpp"
#include "core/startup_configuration.hpp"
#include "core/startup_rules.hpp"
#include "core/startup_texts.hpp"
#include "data/data_files.hpp"
#include "devtools/compiler_link.hpp"
#include "display/display_service.hpp"
#include "graphics/layer_service.hpp"
#include "graphics/pixel_buffer.hpp"
#include "plugins/plugin_service.hpp"
#include "save/save_service.hpp"
#include "sound/sound_service.hpp"
#include "text/text_service.hpp"

namespace qalen {

namespace {

// The value of the executable's "QV_BIN" resource: this build carries none of the original's resources, and 0
// is what every check below accepts.
constexpr std::int64_t kBinResourceValue = 0;

sound::SoundSetting soundSettingOf(std::uint8_t setting) {
    switch (setting) {
        case 0:
            return sound::SoundSetting::Off;
        case 2:
            return sound::SoundSetting::Required;
        default:
            return sound::SoundSetting::Optional;
    }
}

void showText(Engine& engine, std::string_view caption, std::string_view text) {
    engine.showMessage(builtInText(caption), builtInText(text));
}

// Steps 4 and 5: the machine.
bool readMachineFacts(Engine& engine) {
    EngineGlobals& g = engine.globals;
    g.osVersionCode = osVersionCodeForBuild(engine.options.osBuildNumber);
    const int processors = engine.platform.systemInfo->processorCount();
    g.processorCount = static_cast<std::uint8_t>(std::clamp(processors, 0, 255));
    // --workers chooses for this run; otherwise one per processor (at most 4), or one when the settings ask.
    g.workerCount = static_cast<std::uint8_t>(engine.options.workers.value_or(
        graphics::choose_worker_count(processors, engine.userSettings.singleWorker != 0)));
    const auto monitors = engine.platform.display->monitors();
    platform::MonitorInfo primary = monitors.empty() ? platform::MonitorInfo{} : monitors.front();
    for (const auto& m : monitors)
        if (m.primary) primary = m;
    g.desktopWidth = primary.width;
    g.desktopHeight = primary.height;
    g.desktopBits = primary.bitsPerPixel;
    g.desktopRefresh = storedDesktopRefresh(primary.refreshHz);
    if (osVersionTooOld(g.osVersionCode)) {
        showText(engine, startup_text::kErrorCaption, startup_text::kSystemTooOld);
        return false;
    }
    return true;
}

// Step 10: the data-file lookup with the pack set (the appended pack alone, when there is one).
bool openPackSet(Engine& engine) {
    engine.dataFiles = std::make_unique<data::DataFiles>(
        *engine.platform.fileSystem, engine.paths, engine.errors(), engine.supportLibraries, engine.dataKeys);
    if (engine.process.appendedPack)
        engine.dataFiles->setAppendedPack(engine.process.executablePath, engine.process.appendedPackStart,
                                          engine.globals.exePath);
    return engine.dataFiles->buildPackSet() == 0;
}

// Step 23: the roots of the object trees. The "W0" canvas is hung on its node by the layer subsystem; the
// script machine makes the thread tree's unnamed root thread and "SYSTEM".
void createRootObjects(Engine& engine) {
    const display::ViewGeometry& view = engine.display().state().view;
    engine.layers().createMainSet(view.configuredWidth, view.configuredHeight);
    engine.sound().tree().create_node("S0", true, 0);
    engine.display().menus().create_node("M0", true, 0);
}

// Step 19: the main window's view size and its frame buffer. Failures are reported and start-up goes on.
void prepareMainView(Engine& engine) {
    display::DisplayState& d = engine.display().state();
    const ViewSize view =
        initialViewSize(d.view.configuredWidth, d.view.configuredHeight, engine.globals.desktopWidth,
                        engine.globals.desktopHeight, engine.globals.screenSaverMode != 0);
    d.view.viewWidth = view.width;
    d.view.viewHeight = view.height;
    d.view.screenWidth = view.width;
    d.view.screenHeight = view.height;
    if (!engine.layers().allocator().allocate(d.scaleBuffer, view.width, view.height)) {
        d.scaleBuffer.release();
        return;
    }
    d.scaleBuffer.clear();
}

// The defaults, then the game folder's qalen.ini, then the keys given for this run. Lines of qalen.ini that
// are not understood are shown (the game's data may not be readable without them) and left out.
void resolveDataKeys(Engine& engine) {
    DataKeys keys;
    if (auto host = engine.paths.resolveDataName(kGameKeysFileName)) {
        Bytes file;
        if (engine.platform.fileSystem->readFile(*host, file) == platform::FsError::None) {
            std::vector<std::string> problems;
            applyGameKeysFile(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), keys,
                              problems);
            for (const std::string& problem : problems)
                engine.showMessage(kGameKeysFileName, cp932::fromUtf8(problem, '?').value_or(problem));
        }
    }
    const EngineOptions& o = engine.options;
    if (o.scriptKeyText) keys.scriptKeyText = *o.scriptKeyText;
    if (o.packNameKey) keys.packNameKey = *o.packNameKey;
    if (o.packLengthSwaps) keys.packLengthSwaps = *o.packLengthSwaps;
    engine.dataKeys = std::move(keys);
}

}  // namespace

int initEngine(Engine& engine) {
    EngineGlobals& g = engine.globals;

    // 1. The arguments (copied at process entry, with the paths).
    // 2. The user settings and the save-folder choice.
    readUserSettingsFile(engine);
    engine.saves().readSaveFolderChoice(engine.process.gameFolder, engine.options.saveFolder, engine.paths);
    // 3. The pixel primitives for this processor.
    engine.layers().selectPixelPrimitives(
        engine.options.simd ? graphics::parse_simd_form(*engine.options.simd) : std::nullopt);
    // 4, 5. The machine; systems that are too old are refused.
    if (!readMachineFacts(engine)) return kStartStopQuietly;
    // 6. The keys of the compiled scripts and the packs.
    resolveDataKeys(engine);

    // 7. "/qvcfg" would start the external settings program, which does not exist here: stop quietly.
    if (cp932::equalsIgnoreAsciiCase(g.args[1], "/qvcfg")) return kStartStopQuietly;
    // 8. "/info": the library notices, then stop quietly.
    if (cp932::equalsIgnoreAsciiCase(g.args[1], "/info")) {
        engine.showLibraryNotices();
        return kStartStopQuietly;
    }

    // 9. The support libraries: an entry point that is missing is shown, and start-up goes on.
    engine.supportLibraries = data::linkedSupportLibraries();
    for (const std::string& text : data::missingEntryPointMessages(engine.supportLibraries))
        engine.showMessage("", text);
    // 10. The pack set; without Snappy the packs cannot be read.
    if (!openPackSet(engine)) return kStartStopQuietly;
    if (!data::snappyAvailable(engine.supportLibraries)) return kStartStopQuietly;

    // 11. Unless the game is appended to the executable, one engine per game folder.
    if (!engine.dataFiles->appendedArchive() && !engine.platform.headless()) {
        engine.process.folderLock = engine.platform.instanceLocks->tryLock(g.folderMutexName);
        if (!engine.process.folderLock) return kStartStopQuietly;
        engine.process.instanceLock.reset();
    }

    // 12. Release mode runs from the game folder; otherwise the compiler link decides.
    if (engine.dataFiles->releaseMode()) {
        engine.paths.setCurrentFolder(g.exeFolder);
    } else {
        switch (devtools::runCompilerLink(engine.options.compiler, engine.paths, g.exeFolder)) {
            case devtools::CompilerLinkResult::Ready:
                break;
            case devtools::CompilerLinkResult::CompilerNotStarted:
                engine.showMessage("", builtInText(startup_text::kCompilerNotStarted));
                return kStartStopQuietly;
            case devtools::CompilerLinkResult::NothingToRun:
                engine.process.quietStopReason = "no game found in " + engine.process.gameFolder.native() +
                                                 ": looked for qvbin/qvcfg.qbn in the folder and in its "
                                                 "packs (*.qpf, in the folder or its pac "
                                                 "folder), and found it in neither";
                engine.showLibraryNotices();
                return kStartStopQuietly;
        }
    }

    // 13. One-time tables.
    script::initScriptTables(engine);
    engine.layers().buildBlendTables();
    engine.text().init();

    // 14. Whether the game folder can be written (the save data needs to know).
    g.gameFolderReadOnly = engine.platform.fileSystem->folderIsWritable(engine.process.gameFolder) ? 0 : 1;

    // 15. The "QV_BIN" value.
    if (kBinResourceValue == -1 || kBinResourceValue > 4) {
        showText(engine, "", startup_text::kBinResourceMissing);
        return kStartStopQuietly;
    }

    // 16, 17. The window records and the configuration.
    if (!engine.display().createWindowRecords()) return kStartStopQuietly;
    if (loadConfigurationFile(engine) != 0) return kStartStopQuietly;
    // 18. Desktop composition stays as the desktop has it.

    // 19. The main view and its frame buffer.
    prepareMainView(engine);

    // 20, 21. The main window and the cursor.
    if (!engine.display().createMainWindow()) {
        showText(engine, startup_text::kWindowCaption, startup_text::kWindowFailed);
        return kStartStopQuietly;
    }
    engine.platform.display->setCursorVisible(true);
    // 22. The clock is precise already.

    // 23. The caption-menu window and the roots of the object trees.
    engine.display().createCaptionMenuWindow();
    createRootObjects(engine);

    // 24. Sound, when the configuration wants it.
    // Without a device, a required sound stops start-up; an optional one plays into a silent output.
    if (!engine.sound().initSound(soundSettingOf(engine.config.sound))) return kStartStopQuietly;

    // 25. Joysticks, the frame time, the local time.
    engine.display().detectJoysticks();
    g.frameStartTime = 0;
    engine.process.startLocalTime = engine.platform.localTime->now();

    // 26, 27. The character-animation plug-in and the touch library are never available here, so GPU drawing
    // is not forced on.
    // 28. The WebP image plug-in.
    engine.plugins().loadImagePlugin();

    // 29. The compiled scripts and the "SYSTEM" thread.
    if (!script::loadCompiledScripts(engine)) {
        engine.messageQueue.post(WM_CLOSE, 0);
        return kStartStopByClosing;
    }

    // 30, 31. The workers and the sound tick.
    engine.layers().startWorkers(g.workerCount);
    if (!engine.sound().startSoundThread()) return kStartStopQuietly;
    // 32. The frame cycle stays on the main thread even in frame-thread mode.

    // 33. Full screen when the settings ask for it.
    (void)engine.display().enterConfiguredFullScreen(engine.options.fullScreen);

    // 34. The script timers and the input tables.
    script::resetScriptTimers(engine);
    engine.display().clearInputState();

    // 35. GPU drawing, when selected.
    switch (engine.display().initGpuDrawing()) {
        case display::GpuDrawingStart::CpuFallback:
            showText(engine, "", startup_text::kGpuFallback);
            break;
        case display::GpuDrawingStart::Fatal:
            engine.requestQuit();
            return kStartStopQuietly;
        case display::GpuDrawingStart::Ready:
            break;
    }
    return kStartRun;
}

}  // namespace qalen
