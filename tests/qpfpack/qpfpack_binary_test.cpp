// The qpfpack program itself: what a user sees when an input is not there or is the wrong kind of thing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/program_run.hpp"
#include "support/temp_folder.hpp"

namespace qalen {
namespace {

// Runs the built qpfpack program, so messages and exit status are what a user sees rather than
// what the library functions return.
TEST(QpfpackProgram, InputsThatAreNotThereOrNotFilesAreNamed) {
    test::TempFolder folder;
    ASSERT_TRUE(folder.ok());
    // The tool is the real binary in the build folder; the folder holds a small game tree to pack.
    const std::string dir = folder.path(), tool = std::string(QALEN_BINARY_DIR) + "/qpfpack";
    std::filesystem::create_directories(dir + "/game");
    std::ofstream(dir + "/game/a.txt") << "a";
    // A good pack is made first, so the cases can hand the wrong kind of input that does exist.
    ASSERT_EQ(
        test::runProgram(tool, "-q create " + dir + "/game -o " + dir + "/game.qpf", dir + "/err").status, 0);

    struct Case {
        std::string args;
        std::string said;
    };
    const std::string missing = dir + "/missing.qpf";
    // Each command is paired with the exact error text expected; errors are compared whole, so any
    // extra line fails.
    const Case cases[] = {
        {"create " + dir + "/nothing -o " + dir + "/out.qpf",
         "qpfpack: no such folder: " + dir + "/nothing\n"},
        {"create " + dir + "/game.qpf -o " + dir + "/out.qpf",
         "qpfpack: not a folder: " + dir + "/game.qpf\n"},
        {"list " + missing, "qpfpack: no such file: " + missing + "\n"},
        {"list " + dir + "/game", "qpfpack: " + dir + "/game is a folder, not a file\n"},
        {"extract " + missing + " -o " + dir + "/out", "qpfpack: no such file: " + missing + "\n"},
        {"verify " + missing, "qpfpack: no such file: " + missing + "\n"},
        {"append " + dir + "/no-engine " + dir + "/game.qpf -o " + dir + "/out",
         "qpfpack: no such file: " + dir + "/no-engine\n"},
        {"append " + std::string(QALEN_BINARY_DIR) + "/qalen " + missing + " -o " + dir + "/out",
         "qpfpack: no such file: " + missing + "\n"},
    };
    for (const Case& c : cases) {
        test::ProgramRun r = test::runProgram(tool, "-q " + c.args, dir + "/err");
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.errors, c.said) << c.args;
        // A failed command must leave neither output behind.
        EXPECT_FALSE(std::filesystem::exists(dir + "/out.qpf") || std::filesystem::exists(dir + "/out"))
            << c.args;
    }
}

}  // namespace
}  // namespace qalen
