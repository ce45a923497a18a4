// The sound subsystem: the sound tree (root "S0"), the mixer and its output, the sound tick and the sound
// command queue.
//
// Built from the error reporter the tree reports through and the host (sound_host.hpp); the engine owns it.
// The tick runs as a clock ticker: on the clock's own thread in a window, and headless from the virtual
// clock's sleeps in a fixed order, so a headless run mixes the same samples every time. The output pulls the
// mixer under the mixer's own lock, never the engine lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "base/error_report.hpp"
#include "objects/object_tree.hpp"
#include "sound/mixer.hpp"
#include "sound/sound_host.hpp"
#include "sound/sound_queue.hpp"
#include "sound/sound_system.hpp"

namespace qalen::sound {

// The sound setting of the configuration.
enum class SoundSetting { Off = 0, Optional = 1, Required = 2 };

inline constexpr const char* kSoundInitCaption = "サウンド初期化エラー";
inline constexpr const char* kNoSoundDriverText =
    "利用可能なサウンドドライバが存在しませんでした。起動にはサウンド機能が正常に動作している必要があります"
    "。";

class SoundService {
  public:
    SoundService(ErrorReporter& errors, SoundHost& host);
    ~SoundService();
    SoundService(const SoundService&) = delete;
    SoundService& operator=(const SoundService&) = delete;

    // The sound tree; its root "S0" is made at start-up.
    ObjectTree& tree() { return tree_; }
    Mixer& mixer() { return mixer_; }
    SoundSystem& system() { return system_; }
    SoundHost& host() { return host_; }

    // Opens the output. With no device, an optional sound keeps time on a silent output, and a required
    // sound shows the no-driver message and gives false (start-up then stops). Off: nothing, true.
    bool initSound(SoundSetting setting);
    bool soundOn() const { return on_; }
    // Starts the periodic sound tick and, when sound is on, the placeholder channel "ROOT" below "S0".
    bool startSoundThread();
    // Stops the tick, quiets and releases every channel and closes the output.
    void shutdown();

    // Keeps every mixed frame (interleaved stereo floats at the output rate) from now on.
    void recordOutput() { recording_ = true; }
    std::vector<float> recordedOutput() const;

    // ---- the script side (call without the engine lock held) ----
    // Adds an operation, waiting (quit-aware) for room when the ring is full; the overrun is reported once
    // (110200, not fatal). Returns the ticket for waitHandled, -1 when the wait gave up.
    std::int64_t enqueue(ObjectNode* node, SoundOp op, std::int32_t value, std::string_view name = {});
    // Waits in 1 ms steps until the operation was handled (or the engine stops waiting).
    void waitHandled(std::int64_t ticket);
    // Waits in 1 ms steps until the channel is idle.
    void waitIdle(ObjectNode& node);
    // Stops and removes a node with everything below it, depth first; returns once they are idle. Their
    // waiting operations are dropped, so the queue never holds a freed node.
    void deleteNode(ObjectNode& node);

    // One tick now, under the engine lock (tests drive the tick this way; the ticker calls it too). Returns
    // the tick's result.
    int tickNow();

  private:
    void onTicker(std::uint64_t nowMs);
    void mixOutput(float* out, int frames);
    void keepTimeSilently(std::uint64_t nowMs);
    bool waitStep();

    ErrorReporter& errors_;
    SoundHost& host_;
    ObjectTree tree_;
    Mixer mixer_;
    SoundQueue queue_;
    SoundSystem system_;
    bool on_ = false;
    bool outputOpen_ = false;
    int tickerId_ = 0;
    int silentOutputId_ = 0;
    std::uint64_t silentOutputLastMs_ = 0;
    std::uint64_t silentOutputOwed_ = 0;  // frames x 1000
    std::vector<float> scratch_;
    std::uint64_t nextTickMs_ = 0;
    bool tickStopped_ = false;
    bool overrunReported_ = false;

    bool recording_ = false;
    mutable std::mutex recordMutex_;
    std::vector<float> recorded_;
};

}  // namespace qalen::sound
