#include "data/host_path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/cp932.hpp"
#include "platform/posix/posix_file_system.hpp"
#include "support/temp_folder.hpp"

namespace qalen {
namespace {

namespace fs = std::filesystem;

std::string sjis(const std::string& utf8) {
    return cp932::fromUtf8(utf8).value();
}

// The engine text of a host path: "z:" and the path with '\' separators.
std::string windowsForm(const std::string& hostPath, bool lower) {
    std::string text = "z:" + cp932::slashesToBackslashes(sjis(hostPath));
    return lower ? cp932::toLowerAscii(text) : text;
}

class HostPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        game = temp.path() + "/Game";
        for (const char* folder : {"", "/QVBIN", "/Data", "/data", "/sub", "/dir.png", "/表"}) {
            fs::create_directories(game + folder);
        }
        for (const char* file : {"/QVBIN/QVCFG.QBN", "/Data/x.png", "/data/x.png", "/sub/f.txt", "/image.PNG",
                                 "/表/ソ.txt", "/emoji😀.txt"}) {
            std::ofstream(game + file) << file;
        }
        std::ofstream(temp.path() + "/secret.txt") << "outside";
        mapper.setGameFolder(HostPath(game));
    }

    std::optional<std::string> data(const std::string& name) {
        std::optional<HostPath> path = mapper.resolveDataName(name);
        if (!path) return std::nullopt;
        return path->native().substr(game.size());
    }

    test::TempFolder temp;
    std::string game;
    platform::PosixFileSystem files;
    HostPathMapper mapper{files};
};

TEST_F(HostPathTest, DataNamesResolveInsideTheGameFolder) {
    struct Case {
        std::string name;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"qvbin\\qvcfg.qbn", "/QVBIN/QVCFG.QBN"},
        {"qvbin/QvCfg.qbn", "/QVBIN/QVCFG.QBN"},
        {"data\\x.png", "/data/x.png"},  // exact spelling first
        {"DATA\\x.png", "/Data/x.png"},  // then ignoring case, the first by bytes
        {"dAtA\\x.png", "/Data/x.png"},
        {sjis("表\\ソ.txt"), "/表/ソ.txt"},  // both trail bytes are 0x5C
        {"image.png", "/image.PNG"},
        {".\\image.png", "/image.PNG"},
        {"sub\\..\\image.png", "/image.PNG"},
        {"sub\\\\f.txt", "/sub/f.txt"},  // empty components are skipped
        {"..\\secret.txt", std::nullopt},
        {"..\\..\\etc\\passwd", std::nullopt},
        {"sub\\..\\..\\Game\\image.png", std::nullopt},
        {"c:\\x", std::nullopt},
        {"z:image.png", std::nullopt},
        {"\\image.png", std::nullopt},
        {"/image.png", std::nullopt},
        {"\\\\server\\x", std::nullopt},
        {windowsForm(game, false) + "\\image.png", std::nullopt},
        {"dir.png", std::nullopt},  // a folder is not a data file
        {"sub", std::nullopt},
        {"image.png\\", std::nullopt},
        {"missing.png", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {std::string("image.png\0.txt", 14), std::nullopt},
        {sjis("表"), std::nullopt},
        {"\x95", std::nullopt},          // a lone lead byte
        {"\x85\x40.txt", std::nullopt},  // an unassigned pair
        {"emoji?.txt", std::nullopt},    // host names without a CP932 spelling cannot be named
    };
    for (const Case& c : cases) EXPECT_EQ(data(c.name), c.found) << c.name;
}

TEST_F(HostPathTest, ListingsAreCachedUntilInvalidated) {
    EXPECT_EQ(data("later.txt"), std::nullopt);
    std::ofstream(game + "/later.txt") << "x";
    EXPECT_EQ(data("later.txt"), std::nullopt);  // the cached listing does not know it yet
    mapper.invalidate(HostPath(game + "/later.txt"));
    EXPECT_EQ(data("later.txt"), "/later.txt");

    EXPECT_EQ(data("sub\\f.txt"), "/sub/f.txt");
    fs::rename(game + "/sub", game + "/moved");
    mapper.invalidate(HostPath(game + "/sub"));  // the folder itself and everything below it
    mapper.invalidate(HostPath(game + "/moved"));
    EXPECT_EQ(data("sub\\f.txt"), std::nullopt);
    EXPECT_EQ(data("moved\\f.txt"), "/moved/f.txt");

    std::ofstream(game + "/Image.png") << "x";  // a closer spelling appears
    mapper.invalidateAll();
    EXPECT_EQ(data("image.png"), "/Image.png");
}

TEST_F(HostPathTest, FoldersShownToScriptsMapBack) {
    const std::string gameText = mapper.registerFolder("game", HostPath(game), {.lowerCase = true});
    EXPECT_EQ(gameText, windowsForm(game, true) + "\\");
    EXPECT_EQ(gameText.substr(gameText.size() - 6), "\\game\\");

    // Lower-cased for display, the text still reaches the folder with its host spelling.
    EXPECT_EQ(mapper.resolveFileName(gameText + "qvbin\\qvcfg.qbn"), HostPath(game + "/QVBIN/QVCFG.QBN"));
    EXPECT_EQ(mapper.engineText(HostPath(game + "/表/ソ.txt")), gameText + sjis("表\\ソ.txt"));
    EXPECT_EQ(mapper.engineText(HostPath(game)), gameText);
    EXPECT_EQ(mapper.engineText(HostPath(game + "/emoji😀.txt")), std::nullopt);

    // A folder with no CP932 spelling is shown under its alias, which maps back to it.
    const std::string odd = temp.path() + "/セーブ😀";
    fs::create_directory(odd);
    EXPECT_EQ(mapper.registerFolder("save", HostPath(odd)), "z:\\qalen\\save\\");
    EXPECT_EQ(mapper.resolveFileName("Z:\\QALEN\\Save\\a.sd"), HostPath(odd + "/a.sd"));
    EXPECT_EQ(mapper.resolveFileName("z:/qalen/save"), HostPath(odd));
    EXPECT_EQ(mapper.engineText(HostPath(odd + "/a.sd")), "z:\\qalen\\save\\a.sd");

    // Too long for a Windows folder: the alias as well.
    const std::string deep = temp.path() + "/" + std::string(240, 'd');
    EXPECT_EQ(mapper.registerFolder("docs", HostPath(deep), {.trailingBackslash = false}), "z:\\qalen\\docs");

    // Without lower-casing and without the trailing '\'.
    EXPECT_EQ(mapper.registerFolder("data", HostPath(game + "/Data"), {.trailingBackslash = false}),
              windowsForm(game + "/Data", false));
    EXPECT_EQ(mapper.registerFolder("root", HostPath("/")), "z:\\");
}

// Folder texts end in a '\' character: for a folder whose name ends in a double-byte character with the trail
// byte 0x5C ("表" is 0x95 0x5C) that trail byte is not the separator, and the text still needs its own.
TEST_F(HostPathTest, FolderNamesEndingInTheTrailByte5CKeepTheirSeparators) {
    // Each pair ends in 0x5C; the last rows end in plain characters, with and without a '/' at the end of the
    // host folder.
    const std::vector<std::string> names = {"ソ", "表", "能",       "十",  "予",   "申",   "構",
                                            "貼", "噂", "ゲーム表", "a表", "hyou", "hyou/"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string leaf = name.ends_with('/') ? name.substr(0, name.size() - 1) : name;
        const std::string folder = temp.path() + "/" + leaf;
        fs::create_directories(folder + "/" + leaf);
        std::ofstream(folder + "/" + leaf + "/f.txt") << "f";
        std::ofstream(folder + "/f.txt") << "f";
        HostPathMapper paths{files};
        paths.setGameFolder(HostPath(folder + (name.ends_with('/') ? "/" : "")));

        const std::string text = windowsForm(folder, false) + "\\";
        const std::string sub = sjis(leaf);
        EXPECT_EQ(paths.registerFolder("game", HostPath(temp.path() + "/" + name)), text);
        EXPECT_EQ(paths.registerFolder("bare", HostPath(folder), {.trailingBackslash = false}),
                  text.substr(0, text.size() - 1));
        EXPECT_EQ(paths.engineText(HostPath(folder + "/f.txt")), text + "f.txt");
        EXPECT_EQ(paths.resolveFileName(text + "f.txt"), HostPath(folder + "/f.txt"));
        EXPECT_EQ(paths.resolveFileName(text + sub + "\\f.txt"), HostPath(folder + "/" + leaf + "/f.txt"));

        ASSERT_TRUE(paths.setCurrentFolder(text));
        EXPECT_EQ(paths.currentFolder(), text);
        ASSERT_TRUE(paths.setCurrentFolder(sub));
        EXPECT_EQ(paths.currentFolder(), text + sub + "\\");
        EXPECT_EQ(paths.resolveFileName("f.txt"), HostPath(folder + "/" + leaf + "/f.txt"));

        std::optional<HostPath> data = paths.resolveDataName(sub + "\\f.txt");
        ASSERT_TRUE(data);
        EXPECT_EQ(data->native(),
                  paths.gameFolder().native() + (name.ends_with('/') ? "" : "/") + leaf + "/f.txt");
    }
}

TEST_F(HostPathTest, FileCommandNamesResolveAsOnWine) {
    const std::string gameText = mapper.registerFolder("game", HostPath(game), {.lowerCase = true});
    ASSERT_TRUE(mapper.setCurrentFolder(gameText));
    EXPECT_EQ(mapper.currentFolder(), gameText);

    struct Case {
        std::string name;
        std::optional<std::string> host;
    };
    const Case cases[] = {
        {"sub\\f.txt", game + "/sub/f.txt"},
        {"SUB/F.TXT", game + "/sub/f.txt"},      // existing entries take the host spelling
        {"SUB/NEW.TXT", game + "/sub/NEW.TXT"},  // a new one is written as given
        {"new\\file.txt", game + "/new/file.txt"},
        {"..\\secret.txt", temp.path() + "/secret.txt"},  // the file commands may leave the game folder
        {"z:image.png", game + "/image.PNG"},
        {windowsForm(game, false) + "\\image.png", game + "/image.PNG"},
        {windowsForm(game, true) + "/IMAGE.PNG", game + "/image.PNG"},
        {"z:\\..\\..\\", "/"},
        {"\\", "/"},
        {sjis("表\\ソ.txt"), game + "/表/ソ.txt"},
        {sjis("新しい\\表.txt"), game + "/新しい/表.txt"},
        {"c:\\x", std::nullopt},
        {"C:x", std::nullopt},
        {"\\\\server\\share\\x", std::nullopt},
        {"//server/share/x", std::nullopt},
        {"\\\\?\\z:\\x", std::nullopt},
        {"", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {"\x85\x40.txt", std::nullopt},  // no host spelling for an unassigned pair
    };
    for (const Case& c : cases) {
        std::optional<HostPath> host = mapper.resolveFileName(c.name);
        EXPECT_EQ(host ? std::optional<std::string>(host->native()) : std::nullopt, c.host) << c.name;
    }

    EXPECT_TRUE(mapper.setCurrentFolder("SUB"));
    EXPECT_EQ(mapper.currentFolder(), gameText + "SUB\\");
    EXPECT_EQ(mapper.resolveFileName("f.txt"), HostPath(game + "/sub/f.txt"));
    EXPECT_FALSE(mapper.setCurrentFolder("f.txt"));  // a file
    EXPECT_FALSE(mapper.setCurrentFolder("missing"));
    EXPECT_FALSE(mapper.setCurrentFolder("d:\\"));
    EXPECT_EQ(mapper.currentFolder(), gameText + "SUB\\");
    EXPECT_TRUE(mapper.setCurrentFolder(".."));
    EXPECT_EQ(mapper.currentFolder(), gameText);
}

}  // namespace
}  // namespace qalen
