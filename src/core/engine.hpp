// The Engine: one run of the game, owning every piece of engine state and the platform it runs on.
//
// Nothing in the engine lives in static storage; command handlers, expression operations and system-variable
// readers reach the state through the Engine& they are given, so several engines can run in one process.
// Subsystems add their state here as members (or owned pointers) when they arrive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/engine_globals.hpp"
#include "base/error_reporter.hpp"
#include "base/message_sink.hpp"
#include "core/engine_config.hpp"
#include "core/engine_options.hpp"
#include "core/run_report.hpp"
#include "core/user_settings.hpp"
#include "core/wait_budget.hpp"
#include "data/build_constants.hpp"
#include "data/host_path.hpp"
#include "data/support_libraries.hpp"
#include "display/message_queue.hpp"
#include "platform/platform.hpp"
#include "script/random_generators.hpp"

namespace qalen {

// The single-instance locks and the folders of this run, held from start-up until shutdown.
struct ProcessState {
    HostPath executablePath;  // the running program (for the appended-data check and restarting)
    HostPath gameFolder;      // absolute; what exeFolder names
    std::unique_ptr<platform::InstanceLock> startupLock;
    std::unique_ptr<platform::InstanceLock> instanceLock;
    std::unique_ptr<platform::InstanceLock> folderLock;
    // A pack image appended to the executable (a single-file game): it implies release mode.
    bool appendedPack = false;
    std::uint64_t appendedPackStart = 0;
    bool closePosted = false;                // requestClose has posted WM_CLOSE to the main window
    bool budgetExhausted = false;            // the frame limit or the wait budget ended the run
    int exitCode = 0;                        // wParam of the final WM_QUIT
    RunEnd ended = RunEnd::Frames;           // how the run ended, fixed before shutdown
    platform::LocalDateTime startLocalTime;  // the local time at start-up, which scripts can read
    // Why start-up stopped quietly, for the person who started the program (UTF-8, one line); the game shows
    // nothing of it. Empty when there is nothing to explain.
    std::string quietStopReason;
};

class EngineScriptRuntime;
namespace data {
class DataFiles;
}
namespace display {
class DisplayService;
}
namespace graphics {
class LayerService;
}
namespace plugins {
class PluginService;
}
namespace save {
class SaveService;
}
namespace sound {
class SoundService;
}
namespace text {
class TextService;
}
namespace video {
class VideoService;
}

class Engine {
  public:
    Engine(platform::Platform& platform, MessageSink& sink, EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    platform::Platform& platform;
    MessageSink& sink;
    const EngineOptions options;

    EngineGlobals globals;
    ProcessState process;
    MessageQueue messageQueue;
    // Numbered errors: composed from their texts and handed to the sink; a stop stores quitRequested.
    EngineErrorReporter errorReporter;
    ErrorReporter& errors() { return errorReporter; }

    // The configuration files.
    UserSettings userSettings;
    EngineConfig config;
    // The keys the compiled scripts and the packs are read with (fixed at start-up).
    DataKeys dataKeys;
    // Engine names to host files and back; also holds the current folder (the process never changes its own).
    HostPathMapper paths;
    // zlib, Snappy and PNG, and the data-file lookup (made at start-up, once the data keys are known).
    data::SupportLibraries supportLibraries;
    std::unique_ptr<data::DataFiles> dataFiles;

    // The subsystems, each owning its own state. The layer ("W0"), sound ("S0") and menu ("M0") trees belong
    // to the layer, sound and display subsystems; the thread tree to the script machine.
    display::DisplayService& display() { return *display_; }
    graphics::LayerService& layers() { return *layers_; }
    sound::SoundService& sound() { return *sound_; }
    text::TextService& text() { return *text_; }
    save::SaveService& saves() { return *saves_; }
    video::VideoService& video() { return *video_; }
    plugins::PluginService& plugins() { return *plugins_; }

    // Called once per frame where the frame's work ends, before the pacing wait. Tests use it to make a frame
    // take a given time on the virtual clock.
    std::function<void(Engine&)> frameWorkHook;
    // Called once per frame after the thread passes, before composition. Tests use it to change what the
    // scripts would change.
    std::function<void(Engine&)> afterScriptsHook;

    // A direct message box (the original's showMessage): caption and text are engine text.
    void showMessage(const std::string& caption, const std::string& text);
    // The library notices (the text of message 100000) under "License Information", whole: the 1023-byte
    // limit of other messages would cut the notices off.
    void showLibraryNotices();
    // Ends the engine after the current frame; no error report can take this back.
    void requestQuit() { globals.quitLatched = 1; }

    // True once the run's wait budget is spent; every wait loop checks this and gives up. The run then ends
    // as if its frame limit had been reached.
    bool waitBudgetExhausted();
    void startWaitBudget();

    // How the run ends if it ends now.
    RunEnd runEnd() const;

    // The C run-time's random generator (the image operations' pixel shuffle draws from it); seeded from the
    // date at start-up.
    CRuntimeRandom cRuntimeRandom;

  private:
    WaitBudget waitBudget_;
    std::unique_ptr<graphics::LayerService> layers_;
    std::unique_ptr<display::DisplayService> display_;
    std::unique_ptr<sound::SoundService> sound_;
    std::unique_ptr<text::TextService> text_;
    std::unique_ptr<save::SaveService> saves_;
    std::unique_ptr<video::VideoService> video_;
    std::unique_ptr<plugins::PluginService> plugins_;

  public:
    // The script machine with its binding to this engine; made with the one-time tables at start-up.
    // Declared after the state it refers to (the services its command handlers reach included), so it is
    // destroyed before that state.
    std::unique_ptr<EngineScriptRuntime> scriptRuntime;
};

}  // namespace qalen
