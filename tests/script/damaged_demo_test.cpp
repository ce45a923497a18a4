// The demo game with one of its compiled files damaged at random, many times over: every run starts or stops
// with a numbered error and ends with its report, never a crash (the sanitizer build checks the memory side).
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "support/game_folder.hpp"
#include "support/hostile_input.hpp"
#include "support/run_headless.hpp"

namespace qalen {
namespace {

std::string demoSource() {
    std::ifstream in(std::string(QALEN_SOURCE_DIR) + "/examples/demo/demo.qvs", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DamagedDemo, EveryDamagedFileEndsInANumberedErrorOrARunNeverACrash) {
    test::GameFolder game;
    game.writeConfiguration();
    const std::map<std::string, Bytes> files = test::assembledScriptFiles(demoSource());
    ASSERT_FALSE(files.empty());
    std::mt19937 random(20261213);
    for (int round = 0; round < 40; ++round) {
        auto target = files.begin();
        std::advance(target, static_cast<std::ptrdiff_t>(random() % files.size()));
        std::string damage;
        for (const auto& [name, bytes] : files)
            game.write(name, name == target->first ? test::randomlyDamaged(bytes, random, damage) : bytes);
        SCOPED_TRACE(target->first + ": " + damage + " (round " + std::to_string(round) + ")");
        const test::HeadlessRun run = test::runHeadless(game.host(), 10);
        if (run.report.ended == RunEnd::Error) {
            ASSERT_FALSE(run.errors.empty());
            EXPECT_TRUE(run.errors.back().stop);
        } else {
            EXPECT_EQ(run.report.ended, RunEnd::Frames);
        }
    }
}

}  // namespace
}  // namespace qalen
