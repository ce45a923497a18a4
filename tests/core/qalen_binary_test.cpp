// Runs the real qalen program headless, as CI and game authors do, and checks its outputs.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "sound/wav_builder.hpp"
#include "support/game_folder.hpp"
#include "support/program_run.hpp"
#include "support/temp_folder.hpp"

namespace qalen {
namespace {

using test::ProgramRun;

class QalenBinaryTest : public ::testing::Test {
  protected:
    // The folder holds a compiled game (its configuration is enough to run frames).
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        writeConfiguration(test::ConfigurationFields{});
    }
    void writeConfiguration(const test::ConfigurationFields& wanted) {
        std::filesystem::create_directories(folder.path() + "/qvbin");
        const Bytes image = test::configurationImage(wanted);
        writeFile("qvbin/qvcfg.qbn", image);
        for (const auto& [name, bytes] : test::idleScriptFiles())
            writeFile(cp932::backslashesToSlashes(name), bytes);
    }
    void writeFile(const std::string& relative, const Bytes& bytes) {
        std::ofstream(folder.path() + "/" + relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // `args` are shell words already quoted where needed; the temporary folder's name needs no quoting.
    ProgramRun run(const std::string& args) {
        return runProgram(std::string(QALEN_BINARY_DIR) + "/qalen", args);
    }
    ProgramRun runProgram(const std::string& program, const std::string& args) {
        return test::runProgram(program, args, folder.path() + "/stderr.txt");
    }
    static std::string read(const std::string& path) { return test::readWholeFile(path); }

    test::TempFolder folder;
};

TEST_F(QalenBinaryTest, HeadlessRunWritesReportAndScreenshot) {
    std::string report = folder.path() + "/report.json", shot = folder.path() + "/shot.png";
    ProgramRun r =
        run("--headless --frames 5 --report " + report + " --screenshot " + shot + " " + folder.path());
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(read(report),
              "{\n  \"frames\": 5,\n  \"ended\": \"frames\",\n  \"errors\": [],\n  \"messages\": [],\n"
              "  \"variables\": []\n}\n");

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str())) << image.message;
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    png_image_free(&image);
}

// The demo game assembled by qvasm plays the same from its folder, from a pack made by qpfpack, and as a
// single-file game made by qpfpack append.
TEST_F(QalenBinaryTest, TheDemoPlaysAlikeFromItsFolderAPackAndASingleFile) {
    const std::string bin = QALEN_BINARY_DIR, dir = folder.path();
    std::filesystem::create_directories(dir + "/packed");
    std::filesystem::create_directories(dir + "/single");
    ProgramRun r = runProgram(bin + "/qvasm", "build " + std::string(QALEN_SOURCE_DIR) +
                                                  "/examples/demo/demo.qvs -o " + dir + "/demo");
    ASSERT_EQ(r.status, 0) << r.errors;
    r = runProgram(bin + "/qpfpack", "-q create " + dir + "/demo -o " + dir + "/packed/game.qpf");
    ASSERT_EQ(r.status, 0) << r.errors;
    r = runProgram(bin + "/qpfpack",
                   "-q append " + bin + "/qalen " + dir + "/packed/game.qpf -o " + dir + "/single/demo");
    ASSERT_EQ(r.status, 0) << r.errors;

    const std::string frames = "--headless --frames 90 --report ";
    r = run(frames + dir + "/folder.json " + dir + "/demo");
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string fromFolder = read(dir + "/folder.json");
    EXPECT_NE(fromFolder.find("{ \"number\": 1000, \"kind\": \"int\", \"dims\": [], \"values\": [90] }"),
              std::string::npos)
        << fromFolder;
    r = run(frames + dir + "/pack.json " + dir + "/packed");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(read(dir + "/pack.json"), fromFolder);
    r = runProgram(dir + "/single/demo", frames + dir + "/single.json");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(read(dir + "/single.json"), fromFolder);
}

// --audio-out writes what the mixer produced as a 16-bit stereo WAV at 48 kHz; a file it cannot write makes
// the exit status 3.
TEST_F(QalenBinaryTest, TheAudioOutOptionWritesWhatWasMixed) {
    test::ConfigurationFields withSound;
    withSound.sound = 1;
    writeConfiguration(withSound);
    for (const auto& [name, bytes] : test::assembledScriptFiles(
             "script \"main.src\"\nSYSTEM_START:\n    sound path=\"a\", file=\"tone\", play=1\n"
             "    wait frames=1000\n"))
        writeFile(cp932::backslashesToSlashes(name), bytes);
    writeFile("tone.wav", sound::test::pcmWav({1, 8000, 16}, sound::test::dcSegments16({4000, -4000}, 20)));
    const std::string out = folder.path() + "/out.wav";
    ProgramRun r = run("--headless --frames 60 --audio-out " + out + " " + folder.path());
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string wav = read(out);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    auto u32At = [&](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, wav.data() + at, 4);
        return v;
    };
    EXPECT_EQ(u32At(24), 48000u);
    EXPECT_EQ(u32At(40), wav.size() - 44);
    // 60 frames at 60 a second: about one second of stereo 16-bit samples.
    EXPECT_NEAR(static_cast<double>(wav.size() - 44), 48000.0 * 4, 48000.0 * 4 * 0.05);
    EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos) << "the tone was heard";

    r = run("--headless --frames 5 --audio-out " + folder.path() + "/missing/out.wav " + folder.path());
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(read(folder.path() + "/stderr.txt").find("could not write the audio"), std::string::npos);
}

TEST_F(QalenBinaryTest, WithoutADisplayItSaysSoAndRunsHeadless) {
    std::string report = folder.path() + "/report.json";
    ProgramRun r = run("--frames 2 --report " + report + " " + folder.path());
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("no display"), std::string::npos) << r.errors;
    EXPECT_NE(read(report).find("\"frames\": 2,"), std::string::npos);
}

TEST_F(QalenBinaryTest, ACompiledGameRunsItsFramesAndABrokenConfigurationStopsWithItsError) {
    std::string report = folder.path() + "/report.json";
    ProgramRun r = run("--headless --frames 120 --report " + report + " " + folder.path());
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(read(report).find("\"frames\": 120,\n  \"ended\": \"frames\""), std::string::npos)
        << read(report);

    // The game's error texts are read with its scripts, after the configuration: the fallback text shows.
    const std::string fallback =
        "[内部エラー]\\n\\nエラー文字列の指定ミスです。\\nシステム開発者までお問い合わせください。";
    struct Case {
        const char* what;
        test::ConfigurationFields wanted;
        const char* code;
    };
    test::ConfigurationFields narrow, longTitle, frameThread;
    narrow.width = 127;
    longTitle.title = std::string(129, 't');
    frameThread.frameThreadMode = 2;
    for (const Case& c :
         {Case{"width 127", narrow, "901020"}, Case{"title of 129 bytes", longTitle, "901000"},
          Case{"frame-thread 2", frameThread, "901020"}}) {
        writeConfiguration(c.wanted);
        ProgramRun broken = run("--headless --frames 120 --report " + report + " " + folder.path());
        EXPECT_EQ(broken.status, 1) << c.what;
        const std::string json = read(report);
        EXPECT_NE(json.find("\"frames\": 0,\n  \"ended\": \"error\""), std::string::npos) << c.what << json;
        EXPECT_NE(json.find(std::string("\"code\": ") + c.code), std::string::npos) << c.what << json;
        EXPECT_NE(json.find(fallback), std::string::npos) << c.what << json;
    }
}

TEST_F(QalenBinaryTest, AGameFolderThatIsNotThereIsNamedAndAnEmptyOneExplained) {
    const std::string dir = folder.path();
    struct Case {
        std::string folder;
        std::string said;
    };
    for (const Case& c :
         {Case{dir + "/no such game", "qalen: no such folder: " + dir + "/no such game\n"},
          Case{dir + "/qvbin/qvcfg.qbn", "qalen: not a folder: " + dir + "/qvbin/qvcfg.qbn\n"}}) {
        ProgramRun r = run("--headless --frames 5 '" + c.folder + "'");
        EXPECT_EQ(r.status, 2) << c.folder;
        EXPECT_EQ(r.errors, c.said);
    }

    // An empty folder still stops quietly after the library notices, and stderr says what was missing.
    std::filesystem::create_directories(dir + "/empty");
    const std::string report = dir + "/report.json";
    ProgramRun r = run("--headless --frames 5 --report " + report + " " + dir + "/empty");
    EXPECT_EQ(r.status, 0) << r.errors;
    const std::string json = read(report);
    EXPECT_EQ(json.rfind("{\n  \"frames\": 0,\n  \"ended\": \"quit\",\n  \"errors\": [],\n  \"messages\": [\n"
                         "    { \"caption\": \"License Information\"",
                         0),
              0u)
        << json;
    EXPECT_NE(
        r.errors.find("qalen: no game found in " + dir +
                      "/empty: looked for qvbin/qvcfg.qbn in the folder "
                      "and in its packs (*.qpf, in the folder or its pac folder), and found it in neither\n"),
        std::string::npos)
        << r.errors;
}

TEST_F(QalenBinaryTest, ExitStatusTellsWhatWentWrong) {
    ProgramRun usage = run("--frames many");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.errors.find("--frames needs a whole number of frames, not 'many'"), std::string::npos);

    ProgramRun unwritable =
        run("--headless --frames 1 --report " + folder.path() + "/missing/report.json " + folder.path());
    EXPECT_EQ(unwritable.status, 3);
    EXPECT_NE(unwritable.errors.find("could not write the run report"), std::string::npos)
        << unwritable.errors;

    EXPECT_EQ(run("--help").status, 0);
    EXPECT_EQ(run("--version").status, 0);
}

}  // namespace
}  // namespace qalen
