// The demo game with one of its compiled files, or its pack, damaged at random, many times over: every run
// plays or stops with a numbered error and ends with its report, never a crash (the sanitizer build checks
// the memory side). Damage the recovery records can mend plays as if there were none.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "data/pack_format.hpp"
#include "data/support_libraries.hpp"
#include "qpfpack/pack_writer.hpp"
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

// A run either plays its frames or stops with a numbered error that carries the stop flag. A pack damaged so
// that the configuration cannot be found leaves nothing to run: start-up then shows the library notices and
// stops quietly, as it does for a folder without a game.
void expectPlaysOrStopsWithAnError(const test::HeadlessRun& run) {
    if (run.report.ended == RunEnd::Error) {
        ASSERT_FALSE(run.errors.empty());
        EXPECT_TRUE(run.errors.back().stop);
    } else if (run.report.ended == RunEnd::Quit && run.report.frames == 0) {
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_EQ(run.messages[0].caption, "License Information");
    } else {
        EXPECT_EQ(run.report.ended, RunEnd::Frames);
    }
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
        expectPlaysOrStopsWithAnError(run);
    }
}

TEST(DamagedDemo, ADamagedPackEndsInANumberedErrorOrARunNeverACrash) {
    std::vector<tools::qpfpack::PackFileInput> inputs(1);
    inputs[0].name = "qvbin\\qvcfg.qbn";
    inputs[0].data = test::configurationImage({});
    for (const auto& [name, bytes] : test::assembledScriptFiles(demoSource())) {
        tools::qpfpack::PackFileInput input;
        input.name = name;
        input.data = bytes;
        inputs.push_back(std::move(input));
    }
    data::PackNameCodec codec{DataKeys{}};
    const tools::qpfpack::BuiltPack pack =
        tools::qpfpack::buildPack(inputs, codec, data::linkedSupportLibraries());
    ASSERT_TRUE(pack.error.empty()) << pack.error;
    test::GameFolder game;
    std::mt19937 random(1213);
    for (int round = 0; round < 40; ++round) {
        std::string damage;
        game.write("game.qpf", test::randomlyDamaged(pack.bytes, random, damage));
        SCOPED_TRACE(damage + " (round " + std::to_string(round) + ")");
        const test::HeadlessRun run = test::runHeadless(game.host(), 10);
        expectPlaysOrStopsWithAnError(run);
    }
}

}  // namespace
}  // namespace qalen
