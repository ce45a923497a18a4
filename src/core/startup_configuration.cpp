#include "core/startup_configuration.hpp"

#include <optional>

#include "core/engine.hpp"
#include "core/pending_modules.hpp"

namespace qalen {

namespace {
constexpr const char* kUserSettingsName = "qvcfg.dat";
constexpr const char* kConfigurationName = "qvbin\\qvcfg.qbn";
}  // namespace

void readUserSettingsFile(Engine& engine) {
    std::optional<Bytes> file;
    if (auto host = engine.paths.resolveDataName(kUserSettingsName)) {
        Bytes bytes;
        // A settings file that cannot be read is treated as absent: the player's defaults stay.
        if (engine.platform.fileSystem->readFile(*host, bytes) == platform::FsError::None)
            file = std::move(bytes);
    }
    readUserSettings(file ? std::optional<ByteSpan>(*file) : std::nullopt, engine.userSettings);
}

int loadConfigurationFile(Engine& engine) {
    Bytes image;
    if (pending::loadDataFile(engine, kConfigurationName, image) != 0) return -1;
    const int result = loadEngineConfiguration(image, engine.globals.desktopWidth,
                                               engine.globals.desktopHeight, engine.config, engine.errors());
    if (result != 0) return result;

    const EngineConfig& c = engine.config;
    display::DisplayState& d = engine.display;
    d.view.configuredWidth = c.screenWidth;
    d.view.configuredHeight = c.screenHeight;
    display::WindowRecord& main = d.windows[0];
    main.width = c.screenWidth;
    main.height = c.screenHeight;
    main.showAtFirstFrame = c.showAtFirstFrame;
    main.title = c.title;
    d.framedWindow = c.framedWindow != 0;
    d.resizableFrame = c.resizableFrame != 0;
    engine.globals.frameThreadMode = c.frameThreadMode;
    return 0;
}

}  // namespace qalen
