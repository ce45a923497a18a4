// A stand-in engine until the real start-up and frame cycle exist: opens the main window, shows a dark
// picture every frame at 60 frames per second and reports how the run ended.
#include "core/run_game.hpp"

#include <iostream>
#include <vector>

#include "core/message_sinks.hpp"

namespace qalen {
namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr std::uint32_t kDarkPixel = 0xFF202020u;  // B, G, R = 0x20, opaque

}  // namespace

int runGame(const RunOptions& options, platform::Platform& platform, RunReport& report) {
    std::unique_ptr<RecordingMessageSink> sink = makeMessageSink(platform, std::cerr);
    platform::Display& display = *platform.display;
    if (!display.createWindow(0, "qalen", kWidth, kHeight, platform::WindowStyle{})) {
        platform.fallbackMessageBox("Error No.0001", "The main window could not be created.");
        report.ended = RunEnd::Error;
        return 1;
    }
    display.show(0, true);
    if (options.fullScreen) display.setFullScreen(0, true, nullptr);

    std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth) * kHeight, kDarkPixel);
    const std::uint64_t limit = options.frameLimit(platform.headless());
    platform::Clock& clock = *platform.clock;
    std::uint64_t nextFrameMs = clock.nowMs();
    std::uint32_t intervalAccu = 0;  // 16.16 fixed point, so 60 frames take exactly 1000 ms
    report.ended = RunEnd::Frames;
    bool running = true;
    while (running && report.frames < limit) {
        ++report.frames;
        platform.input->frameStarted(report.frames);
        platform::InputEvent event;
        while (platform.input->poll(event)) {
            if (event.type == platform::InputEvent::Type::Quit) {
                report.ended = RunEnd::Quit;
                running = false;
            } else if (event.type == platform::InputEvent::Type::Close && event.window == 0) {
                report.ended = RunEnd::Closed;
                running = false;
            }
        }
        if (!running) break;
        const platform::WindowState state = display.state(0);
        display.present(0, reinterpret_cast<const std::uint8_t*>(picture.data()), kWidth, kHeight, kWidth * 4,
                        (state.clientWidth - kWidth) / 2, (state.clientHeight - kHeight) / 2);
        intervalAccu = (intervalAccu & 0xFFFF) + (1000u << 16) / 60;
        nextFrameMs += intervalAccu >> 16;
        std::uint64_t now = clock.nowMs();
        if (nextFrameMs > now)
            clock.sleepMs(static_cast<std::uint32_t>(nextFrameMs - now));
        else
            nextFrameMs = now;
    }
    report.errors = sink->errors();
    report.messages = sink->messages();
    return 0;
}

}  // namespace qalen
