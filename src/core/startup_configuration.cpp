/*
 * Start-up reads the player's settings file and the engine configuration, then copies their values
 * into the display state, engine globals and data-file lookup. loadConfigurationFile copies
 * userSettings values at the moment it is called, so readUserSettingsFile must run first or the
 * display gets the defaults.
 */
#include "core/startup_configuration.hpp"

#include <optional>

#include "core/engine.hpp"
#include "data/data_files.hpp"
#include "display/display_service.hpp"

namespace qalen {

namespace {
constexpr const char* kUserSettingsName = "qvcfg.dat";
constexpr const char* kConfigurationName = "qvbin\\qvcfg.qbn";
}  // namespace

void readUserSettingsFile(Engine& engine) {
    std::optional<Bytes> file;
    // A name that cannot be resolved and a failed read both leave file empty, so readUserSettings
    // still runs and still applies its fixed values.
    if (auto host = engine.paths.resolveDataName(kUserSettingsName)) {
        Bytes bytes;
        // A settings file that cannot be read is treated as absent: the player's defaults stay.
        if (engine.platform.fileSystem->readFile(*host, bytes) == platform::FsError::None)
            file = std::move(bytes);
    }
    readUserSettings(file ? std::optional<ByteSpan>(*file) : std::nullopt, engine.userSettings);
}

int loadConfigurationFile(Engine& engine) {
    data::LookupResult file;
    // A failed data-file load gives -1; any nonzero result from loadEngineConfiguration is passed
    // on unchanged, and nothing below runs in either case.
    if (engine.dataFiles->loadDataFile(file, kConfigurationName) != 0) return -1;
    const int result = loadEngineConfiguration(file.data, engine.globals.desktopWidth,
                                               engine.globals.desktopHeight, engine.config, engine.errors());
    if (result != 0) return result;

    const EngineConfig& c = engine.config;
    display::DisplayState& d = engine.display().state();
    d.view.configuredWidth = c.screenWidth;
    d.view.configuredHeight = c.screenHeight;
    // Window record 0 is the main window.
    display::WindowRecord& main = d.windows[0];
    main.width = c.screenWidth;
    main.height = c.screenHeight;
    main.showAtFirstFrame = c.showAtFirstFrame;
    main.title = c.title;
    d.framedWindow = c.framedWindow != 0;
    d.resizableFrame = c.resizableFrame != 0;
    d.bilinear = engine.userSettings.bilinear;
    d.fullScreenScaling = engine.userSettings.fullScreenScaling;
    // The stored flag is inverted: a setting of 0 means the display mode may change.
    d.changeDisplayMode = engine.userSettings.noDisplayModeChange == 0;
    engine.globals.frameThreadMode = c.frameThreadMode;

    data::LookupSettings lookup;
    lookup.folderFirstInDevelopment = c.folderFirstInDevelopment != 0;
    lookup.folderFirstInRelease = c.folderFirstInRelease != 0;
    lookup.imageOrder = c.imageFormatOrder;
    lookup.soundOrder = c.soundFormatOrder;
    engine.dataFiles->setSettings(lookup);
    return 0;
}

}  // namespace qalen
