// The frame set commands in a whole headless run: a file attached to an image layer through the game's
// folder, frames shown, header values read, the set released, and a layer that does not exist.
#include <gtest/gtest.h>

#include "core/engine.hpp"
#include "graphics/frame_set.hpp"
#include "graphics/image_fixtures.hpp"
#include "graphics/layer_service.hpp"
#include "support/game_folder.hpp"
#include "support/run_headless.hpp"

namespace qalen {
namespace {

std::int64_t variable(const RunReport& report, std::int64_t number) {
    for (const ReportVariable& v : report.variables)
        if (v.number == number && !v.ints.empty()) return v.ints[0];
    return -999;
}

TEST(FrameSetCommands, AttachShowQueryAndRelease) {
    test::GameFolder game;
    game.writeConfiguration();
    // Three frames of different sizes; header values 7, 8, 9.
    const Bytes file = graphics::write_frame_set({{graphics::testing::make_jpeg(8, 6, false), {}},
                                                  {graphics::testing::make_jpeg(10, 4, false), {}},
                                                  {graphics::testing::make_jpeg(12, 2, false), {}}},
                                                 false, {7, 8, 9});
    game.write("anim.qfs", file);
    game.writeScripts(R"(var int count @1000
var int second @1001 = 5
var int width @1002
var int released @1003 = 5
script "main.src"
SYSTEM_START:
    layer path="a", file="", order=1
    frameset layer="a", file="anim.qfs", frame=99
    framesetinfo layer="a", count, result=count
    framesetinfo layer="a", value2, result=second
    layerinfo path="a", width, result=width
    framesetrelease layer="a"
    framesetinfo layer="a", count, result=released
    frameset layer="nothing", frame=1
    wait frames=1000
)");
    const test::HeadlessRun run = test::runHeadless(game.host(), 2);
    EXPECT_EQ(variable(run.report, 1000), 3);
    EXPECT_EQ(variable(run.report, 1001), 8);
    EXPECT_EQ(variable(run.report, 1002), 12);  // frame 99 is the last frame
    EXPECT_EQ(variable(run.report, 1003), 0);   // released: no set
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_EQ(run.errors[0].code, 101250);
}

}  // namespace
}  // namespace qalen
