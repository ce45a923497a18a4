// Runs a game folder in-process on the headless platform and returns what a test looks at: the run report,
// the main window's last picture, the captured audio and every message box and error, in order.
//
// For whole-engine tests (start-up, frames, windows, pictures, sound, a game folder on disk). Script
// behaviour alone runs faster and says more through the rig of tests/script/assembled_script_fixture.hpp.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/run_report.hpp"
#include "platform/display.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/input.hpp"

namespace qalen {
class Engine;
}

namespace qalen::test {

struct HeadlessRunOptions {
    std::vector<std::string> scriptArgs;
    std::uint64_t clockStartMs = platform::kDefaultClockStartMs;
    int osBuildNumber = 9200;
    std::optional<int> workers;  // --workers
    // How long frame n (counting from 1) takes before its pacing wait; the late-frame rules then apply.
    std::function<std::uint32_t(std::uint64_t frame)> frameCostMs;
    // Input delivered at the start of a frame.
    std::vector<std::pair<std::uint64_t, platform::InputEvent>> inputAtFrame;
    // Input held back until the clock reads the time (it reaches the engine even inside a wait).
    std::vector<std::pair<std::uint64_t, platform::InputEvent>> inputAtTime;
    // Faults of the disk the run sees (a read-only game folder, failing reads).
    std::vector<platform::FsFault> fileFaults;
    // False: the machine has no sound device.
    bool audioDevice = true;
    // Where saves go (the engine's --save-dir); empty: where the game says.
    HostPath saveDir;
    // Looks at (or changes) the engine once per frame, where the frame's work ends.
    std::function<void(Engine&)> everyFrame;
    // Changes the engine once per frame where the scripts would: after the thread passes, before composition.
    std::function<void(Engine&)> afterScripts;
};

struct HeadlessRun {
    RunReport report;
    platform::BgraImage lastFrame;       // window 0's client area at the end
    std::vector<float> audio;            // interleaved stereo samples at the output rate
    std::vector<ShownMessage> messages;  // every direct message box, in order
    std::vector<ReportedError> errors;   // every numbered error, in order
    int exitCode = 0;
    std::uint64_t endClockMs = 0;
};

HeadlessRun runHeadless(const HostPath& gameFolder, std::uint64_t frames,
                        const HeadlessRunOptions& options = {});

}  // namespace qalen::test
