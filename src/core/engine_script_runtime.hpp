// The script machine as an engine runs it: the machine itself, where its compiled files come from (the
// data-file lookup), and the answers to its questions about the rest of the engine (clock, frame cycle,
// pause, main window, messages and the system variables the engine's state holds).
//
// The engine makes one with its one-time tables at start-up and keeps it until it ends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "script/builtin_system_variables.hpp"
#include "script/data_file_script_source.hpp"
#include "script/script_host.hpp"
#include "script/script_machine.hpp"
#include "script/script_timers.hpp"

namespace qalen {

class Engine;

class EngineScriptRuntime final : public ScriptHost, public SystemVariableContext {
  public:
    explicit EngineScriptRuntime(Engine& engine);
    ~EngineScriptRuntime() override;
    EngineScriptRuntime(const EngineScriptRuntime&) = delete;
    EngineScriptRuntime& operator=(const EngineScriptRuntime&) = delete;

    ScriptMachine& machine() { return machine_; }
    const ScriptMachine& machine() const { return machine_; }

    ScriptTimers timers;
    // The engine is paused while its main window is inactive and it does not run in the background.
    bool paused = false;
    std::uint32_t pauseStartTime = 0;

    // ScriptHost
    std::uint32_t timeGetTime() override;
    std::uint64_t milliseconds() override;
    bool quitting() override;
    void requestQuit() override;
    std::uint64_t threadPassCount() override;
    bool rerunRequested() override;
    void requestRerun() override;
    void updatePauseState() override;
    bool scriptsPaused() override;
    bool waitWhilePaused() override;
    void setFramesPerSecond(std::int64_t framesPerSecond) override;
    void setFrameSkip(std::int64_t enabled) override;
    int mainWindowWidth() override;
    int mainWindowHeight() override;
    bool developmentMode() override;
    std::optional<CursorPoint> cursorPosition() override;
    CursorPoint desktopSize() override;
    bool askYesNo(const std::string& caption, const std::string& text) override;
    void showMessage(const std::string& caption, const std::string& text) override;
    void emptyMessage() override;

    // SystemVariableContext
    platform::LocalDateTime localTime() override;
    platform::LocalDateTime startTime() override;
    std::int64_t scriptTimer(int timer) override;
    std::int64_t osVersionCode() override;
    std::uint64_t frameCount() override;
    std::int64_t scriptListValue() override;
    std::span<const std::string> arguments() override;
    int argumentCount() override;
    CallValues* callParameters() override { return machine_.callParameters(); }
    const CallValues* returnValues() override { return machine_.returnValues(); }
    ThreadParameters* threadParameters() override { return machine_.threadParameters(); }
    std::int64_t innermostLoopCounter() override { return machine_.innermostLoopCounter(); }

  private:
    void defineEngineSystemVariables();
    void noticeUnavailable(std::uint32_t number, std::string_view owner);

    Engine& engine_;
    DataFileScriptSource files_;
    ScriptMachine machine_;
    // Subsystems whose pending system variables were read before they exist; each is noticed once.
    std::vector<std::string> noticedOwners_;
};

}  // namespace qalen
