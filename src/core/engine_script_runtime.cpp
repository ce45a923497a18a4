/*
 * Connects the script machine to the engine. The constructor builds the machine with the derived
 * script key and registers the engine's system variables as callbacks that read live engine state.
 * The host methods forward clocks, quit and rerun requests, windows and messages to the engine. It
 * also tracks pausing: while window 0 is inactive and the game does not run in the background,
 * scripts wait and script timers skip the paused time. The timers are shared with the variable
 * readers under engineLock.
 */
#include "core/engine_script_runtime.hpp"

#include <algorithm>
#include <limits>
#include <mutex>

#include "base/cp932.hpp"
#include "core/engine.hpp"
#include "core/message_pump.hpp"
#include "core/subsystem_commands.hpp"
#include "data/data_files.hpp"
#include "display/display_service.hpp"
#include "text/text_service.hpp"

namespace qalen {

namespace {

// The generic executor's wait between two looks at the pause.
constexpr std::uint32_t kPausePollMs = 10;

// What a 32-bit program sees of a memory size: values above 4 GiB read as the largest 32-bit value.
std::int64_t as32BitMemorySize(std::uint64_t bytes) {
    // For example, 6 GiB reads as 4294967295.
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
}

std::int64_t memoryLoadPercent(std::uint64_t total, std::uint64_t available) {
    // For example, total 8000 with 2000 available gives 75. Available memory above the total
    // counts as zero used, and a zero total gives 0 rather than dividing by zero.
    if (total == 0) return 0;
    const std::uint64_t used = total > available ? total - available : 0;
    return static_cast<std::int64_t>(used * 100 / total);
}

}  // namespace

EngineScriptRuntime::EngineScriptRuntime(Engine& engine)
    : engine_(engine),
      files_(*engine.dataFiles),
      machine_(*this, engine.errorReporter, files_, engine.dataKeys.scriptKey(), &engine.errorReporter) {
    // The error reporter asks the machine for script locations from now on. The destructor removes
    // this link before the machine is destroyed.
    engine.errorReporter.setLocationProvider(&machine_);
    SystemVariables& table = machine_.variables.system();
    defineBuiltinSystemVariables(table, *this);
    defineEngineSystemVariables();
    // Reading a variable that the table marks unavailable raises the notice below.
    table.setUnavailableNotice(
        [this](std::uint32_t number, std::string_view owner) { noticeUnavailable(number, owner); });
    installSubsystemCommands(engine, machine_);
}

EngineScriptRuntime::~EngineScriptRuntime() {
    engine_.errorReporter.setLocationProvider(nullptr);
}

void EngineScriptRuntime::defineEngineSystemVariables() {
    SystemVariables& table = machine_.variables.system();
    Engine& e = engine_;
    EngineGlobals& g = e.globals;
    // Each reader captures a reference and reads on every access, so scripts always see current
    // values, not a snapshot.
    table.defineInteger(3, [&g](std::int64_t) -> std::int64_t { return g.directXVersion; });
    // Start-up clears the configuration's sound switch when the sound device could not be opened.
    table.defineInteger(4, [&e](std::int64_t) -> std::int64_t { return e.config.sound != 0 ? 1 : 0; });
    table.defineInteger(
        5, [&e](std::int64_t) { return as32BitMemorySize(e.platform.systemInfo->totalMemoryBytes()); });
    table.defineInteger(6, [&e](std::int64_t) {
        platform::SystemInfo& info = *e.platform.systemInfo;
        return memoryLoadPercent(info.totalMemoryBytes(), info.availableMemoryBytes());
    });
    table.defineInteger(
        7, [&e](std::int64_t) { return as32BitMemorySize(e.platform.systemInfo->availableMemoryBytes()); });
    table.defineInteger(9, [&g](std::int64_t) -> std::int64_t { return g.gameFolderReadOnly; });
    table.defineInteger(11, [&e](std::int64_t) -> std::int64_t { return e.config.developmentMode; });
    table.defineText(103, [&g](std::int64_t, std::string& out) { out = g.exeFolder; });
    table.defineText(104, [&e](std::int64_t, std::string& out) { out = e.paths.currentFolder(); });
    table.defineText(106, [&g](std::int64_t, std::string& out) { out = g.appDataPath; });
    table.defineText(107, [&g](std::int64_t, std::string& out) { out = g.documentsPath; });
    table.defineInteger(114, [&g](std::int64_t) -> std::int64_t { return g.desktopBits; });
    table.defineInteger(115, [&g](std::int64_t) -> std::int64_t { return g.desktopWidth; });
    table.defineInteger(116, [&g](std::int64_t) -> std::int64_t { return g.desktopHeight; });
    table.defineInteger(121, [&e](std::int64_t) -> std::int64_t { return e.userSettings.scriptSwitch; });
    // When no thread is running, the output is left as it was.
    table.defineText(125, [this](std::int64_t, std::string& out) {
        if (machine_.currentThreadNode) out = machine_.currentThreadNode->name();
    });
    table.defineInteger(126, [this](std::int64_t) {
        return static_cast<std::int64_t>(machine_.threads.root().listedChildren());
    });
}

void EngineScriptRuntime::noticeUnavailable(std::uint32_t number, std::string_view owner) {
    // Notices are deduplicated by owner, not by number, so a second unavailable variable of the
    // same owner shows nothing.
    if (std::find(noticedOwners_.begin(), noticedOwners_.end(), owner) != noticedOwners_.end()) return;
    noticedOwners_.emplace_back(owner);
    // The notice is converted to CP932 with '?' for characters that have no mapping. If the
    // conversion still fails, an empty text is shown.
    const std::string text = cp932::fromUtf8("システム変数 " + std::to_string(number) + " (" +
                                                 std::string(owner) + ") はまだ使用できません。",
                                             '?')
                                 .value_or("");
    showMessage("QA-LEN", text);
}

// --- ScriptHost ---

std::uint32_t EngineScriptRuntime::timeGetTime() {
    return engine_.platform.clock->timeGetTime();
}

std::uint64_t EngineScriptRuntime::milliseconds() {
    return engine_.platform.clock->nowMs();
}

bool EngineScriptRuntime::quitting() {
    return engine_.globals.quitting();
}

void EngineScriptRuntime::requestQuit() {
    engine_.requestQuit();
}

std::uint64_t EngineScriptRuntime::threadPassCount() {
    return engine_.globals.threadPassCount;
}

bool EngineScriptRuntime::rerunRequested() {
    return engine_.globals.rerunRequest != 0;
}

void EngineScriptRuntime::requestRerun() {
    engine_.globals.rerunRequest = 1;
}

void EngineScriptRuntime::updatePauseState() {
    // A game that runs in the background never pauses here.
    if (engine_.display().state().runInBackground) return;
    const bool active = engine_.display().state().windows[0].active != 0;
    // Acts only on a change: becoming inactive while running, or active while paused.
    if (active == !paused) return;
    std::lock_guard<std::recursive_mutex> lock(engine_.globals.engineLock);
    const std::uint32_t now = timeGetTime();
    if (!active) {
        paused = true;
        pauseStartTime = now;
    } else {
        paused = false;
        // Unsigned 32-bit subtraction gives the right span even across a wrap of timeGetTime. For
        // example, a pause from 1000 to 4000 skips 3000 ms.
        timers.skipPausedTime(now - pauseStartTime);
        pauseStartTime = 0;
    }
}

bool EngineScriptRuntime::scriptsPaused() {
    return paused && !engine_.display().state().runInBackground;
}

// Returns false once scripts may continue. Returns true when the caller should give up: the
// message pump ended, a quit is pending, or the budget is spent.
bool EngineScriptRuntime::waitWhilePaused() {
    for (;;) {
        updatePauseState();
        if (!scriptsPaused()) return false;
        if (!pumpMessages(engine_) || quitting()) return true;
        // A headless run without a player to bring the window back ends with its budget: the thread yields
        // and the main loop ends the run after this frame.
        if (engine_.waitBudgetExhausted()) return true;
        engine_.platform.clock->sleepMs(kPausePollMs);
    }
}

void EngineScriptRuntime::setFramesPerSecond(std::int64_t framesPerSecond) {
    EngineGlobals& g = engine_.globals;
    g.framesPerSecond = static_cast<std::int32_t>(framesPerSecond);
    // Restarting lastFrameTime makes frame pacing count from the moment the rate changed.
    g.lastFrameTime = timeGetTime();
}

void EngineScriptRuntime::setFrameSkip(std::int64_t enabled) {
    engine_.globals.frameSkipEnabled = static_cast<std::int32_t>(enabled);
}

int EngineScriptRuntime::mainWindowWidth() {
    return engine_.display().state().windows[0].width;
}

int EngineScriptRuntime::mainWindowHeight() {
    return engine_.display().state().windows[0].height;
}

bool EngineScriptRuntime::developmentMode() {
    return engine_.config.developmentMode != 0;
}

std::optional<CursorPoint> EngineScriptRuntime::cursorPosition() {
    const platform::WindowState window = engine_.platform.display->state(0);
    if (!window.created) return std::nullopt;
    CursorPoint p;
    engine_.platform.input->mousePosition(0, p.x, p.y);
    // The position is window-relative, so adding the window's origin gives desktop coordinates.
    // Before window 0 exists there is no position.
    p.x += window.x;
    p.y += window.y;
    return p;
}

CursorPoint EngineScriptRuntime::desktopSize() {
    return {engine_.globals.desktopWidth, engine_.globals.desktopHeight};
}

bool EngineScriptRuntime::askYesNo(const std::string& caption, const std::string& text) {
    // The engine has no question dialog yet: the question is shown and taken as answered "yes", as the
    // close confirmation is.
    engine_.showMessage(caption, text);
    return true;
}

void EngineScriptRuntime::showMessage(const std::string& caption, const std::string& text) {
    engine_.showMessage(caption, text);
}

void EngineScriptRuntime::emptyMessage() {
    engine_.text().message().empty();
}

// --- SystemVariableContext ---

platform::LocalDateTime EngineScriptRuntime::localTime() {
    return engine_.platform.localTime->now();
}

platform::LocalDateTime EngineScriptRuntime::startTime() {
    return engine_.process.startLocalTime;
}

std::int64_t EngineScriptRuntime::scriptTimer(int timer) {
    // Taken under the same lock as the pause bookkeeping, so a timer is never read halfway through
    // a skip.
    std::lock_guard<std::recursive_mutex> lock(engine_.globals.engineLock);
    return timers.value(timer, timeGetTime());
}

std::int64_t EngineScriptRuntime::osVersionCode() {
    return engine_.globals.osVersionCode;
}

std::uint64_t EngineScriptRuntime::frameCount() {
    return engine_.globals.frameCount;
}

std::int64_t EngineScriptRuntime::scriptListValue() {
    // Reads 0 until the script list's slot count has been loaded.
    return machine_.loader.slotCountLoaded() ? machine_.loader.slotCount().exposedCount : 0;
}

std::span<const std::string> EngineScriptRuntime::arguments() {
    return engine_.globals.args;
}

int EngineScriptRuntime::argumentCount() {
    // The count comes from the run options and is capped one below kScriptArgCount.
    return static_cast<int>(std::min<std::size_t>(engine_.options.scriptArgs.size(), kScriptArgCount - 1));
}

}  // namespace qalen
