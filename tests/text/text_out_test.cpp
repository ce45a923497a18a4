// --text-out: each completed message once, to the clipboard, standard output or a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/text_out.hpp"
#include "platform/headless/desktop_fakes.hpp"
#include "platform/posix/posix_file_system.hpp"
#include "support/game_folder.hpp"
#include "support/program_run.hpp"
#include "support/temp_folder.hpp"

namespace qalen::test {
namespace {

// The least a headless platform needs: the message box does nothing and the test supplies the
// clipboard.
struct BarePlatform final : platform::Platform {
    bool headless() const override { return true; }
    void fallbackMessageBox(const std::string&, const std::string&) override {}
};

TEST(TextOut, ClipboardAndStandardOutput) {
    BarePlatform platform;
    platform.clipboard = std::make_unique<platform::MemoryClipboard>();
    std::ostringstream out, errors;
    auto toClipboard = makeTextOut("clipboard", platform, out, errors);
    toClipboard("一行目");
    toClipboard("second");
    // The clipboard keeps only the latest message.
    EXPECT_EQ(platform.clipboard->text(), "second");
    auto toStdout = makeTextOut("stdout", platform, out, errors);
    toStdout("一行目");
    toStdout("second");
    // Standard output gets each message followed by a newline.
    EXPECT_EQ(out.str(), "一行目\nsecond\n");
    EXPECT_EQ(errors.str(), "");
}

// The real program writes each message a game completes, once, converted to UTF-8 without control bytes; a
// file it cannot start makes the exit status 3.
TEST(TextOut, TheProgramWritesCompletedMessagesToAFile) {
    GameFolder game;
    game.writeConfiguration();
    game.writeScripts(R"(script "main.src"
SYSTEM_START:
    msgtext "こんにちは、"
    msgvalue "世界" + $127[10]
    msgclose
    msgclose
    msgtext "two"
    msgclose
IDLE:
    wait frames=1
    goto IDLE
)");
    // The first message is closed twice but written once. Its $127[10] control byte becomes the
    // space before the newline.
    const std::string dir = game.folder().path();
    const std::string out = dir + "/text.txt";
    ProgramRun r = runProgram(std::string(QALEN_BINARY_DIR) + "/qalen",
                              "--headless --frames 5 --text-out " + out + " " + dir, dir + "/stderr.txt");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(readWholeFile(out), "こんにちは、世界 \ntwo\n");

    // The output file lies in a folder that does not exist, so the text cannot be written.
    r = runProgram(std::string(QALEN_BINARY_DIR) + "/qalen",
                   "--headless --frames 5 --text-out " + dir + "/missing/text.txt " + dir,
                   dir + "/stderr.txt");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.errors.find("could not write the text"), std::string::npos) << r.errors;
}

}  // namespace
}  // namespace qalen::test
