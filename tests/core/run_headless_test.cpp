// The in-process harness, and pacing on the real frame cycle: frames that take time, late frames and skipped
// composition, frame by frame on the virtual clock.
#include "support/run_headless.hpp"

#include <gtest/gtest.h>

#include "core/engine.hpp"
#include "support/game_folder.hpp"

namespace qalen {
namespace {

TEST(RunHeadless, ACompiledGameRunsItsFramesAndReportsThem) {
    test::GameFolder game;
    game.writeConfiguration();
    const test::HeadlessRun run = test::runHeadless(game.host(), 120);
    EXPECT_EQ(run.report.frames, 120u);
    EXPECT_EQ(run.report.ended, RunEnd::Frames);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.lastFrame.width, 640);
    EXPECT_EQ(run.lastFrame.height, 480);
}

TEST(RunHeadless, FramesThatTakeTimeArePacedFrameByFrame) {
    // Frame n takes cost[n] ms of work; the table lists when each frame's pacing returns and whether the next
    // frame skips composition.
    struct Frame {
        std::uint32_t costMs;
        std::uint64_t endsAt;  // clock after the frame, relative to the first frame's end
        bool skipNext;
    };
    const std::vector<Frame> frames = {
        {0, 0, false},     // the first frame sets the reference time
        {5, 17, false},    // interval 17: 5 ms of work, 12 ms of sleep
        {40, 57, false},   // interval 16: 24 ms late, carried into the reference
        {0, 57, false},    // the reference lies ahead: no sleep, and the reference restarts
        {100, 157, true},  // interval 17: 83 ms late, more than three intervals
        {0, 157, false},  {300, 457, false},  // 283 ms late: dropped, so no skip either
        {0, 474, false},                      // back on the beat: interval 17
    };
    std::vector<std::uint64_t> ends;
    std::vector<int> skips;
    test::HeadlessRunOptions options;
    // One frame more than the table runs, so the last table frame's outcome is seen; it costs nothing.
    auto cost = [&](std::uint64_t frame) {
        return frame >= 1 && frame <= frames.size() ? frames[frame - 1].costMs : 0u;
    };
    options.frameCostMs = cost;
    test::GameFolder game;
    game.writeConfiguration();
    std::uint64_t start = 0;
    options.everyFrame = [&](Engine& e) {
        // Called before the pacing: record the previous frame's outcome.
        if (e.globals.frameCount > 1) {
            ends.push_back(e.platform.clock->nowMs() - cost(e.globals.frameCount) - start);
            skips.push_back(e.globals.skipCompose);
        } else {
            start = e.platform.clock->nowMs();
        }
    };
    test::runHeadless(game.host(), frames.size() + 1, options);
    ASSERT_EQ(ends.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(ends[i], frames[i].endsAt) << "frame " << i + 1;
        EXPECT_EQ(skips[i] != 0, frames[i].skipNext) << "frame " << i + 1;
    }
}

TEST(RunHeadless, AGameFolderThatRefusesNewFilesIsRememberedAsReadOnly) {
    test::GameFolder game;
    game.writeConfiguration();
    for (bool refuses : {false, true}) {
        test::HeadlessRunOptions options;
        if (refuses) {
            platform::FsFault fault;
            fault.call = platform::FsCall::FolderIsWritable;
            options.fileFaults.push_back(fault);
        }
        int readOnly = -1;
        options.everyFrame = [&](Engine& e) { readOnly = e.globals.gameFolderReadOnly; };
        const test::HeadlessRun run = test::runHeadless(game.host(), 1, options);
        EXPECT_EQ(run.report.frames, 1u);
        EXPECT_EQ(readOnly, refuses ? 1 : 0);
    }
}

}  // namespace
}  // namespace qalen
