/*
 * Tests how PosixSpecialFolders derives per-user folders from the XdgEnvironment value it is
 * handed: the data and config bases, the documents folder read from .config/user-dirs.dirs under
 * home, and a private runtime folder. Cases build the environment through environment() and use
 * real temporary folders wherever the code reads a file or creates a folder.
 */
#include "platform/posix/posix_user_folders.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.hpp"

namespace qalen::platform {
namespace {

namespace fs = std::filesystem;

XdgEnvironment environment(const std::string& home) {
    XdgEnvironment env;
    env.home = home;
    // The real user id, so the fallback runtime folder name matches the one the test computes.
    env.userId = static_cast<unsigned>(::getuid());
    return env;
}

TEST(PosixSpecialFolders, BaseFoldersIgnoreUnsetEmptyAndRelativeValues) {
    struct Case {
        std::optional<std::string> value;
        std::string dataHome;
        std::string configHome;
    };
    // Unset, empty and relative values all fall back to the home-based defaults; only an absolute
    // path replaces them.
    const Case cases[] = {
        {std::nullopt, "/home/u/.local/share", "/home/u/.config"},
        {"", "/home/u/.local/share", "/home/u/.config"},
        {"relative/dir", "/home/u/.local/share", "/home/u/.config"},
        {"/custom", "/custom", "/custom"},
    };
    for (const Case& c : cases) {
        XdgEnvironment env = environment("/home/u");
        env.dataHome = c.value;
        env.configHome = c.value;
        PosixSpecialFolders folders(env);
        EXPECT_EQ(folders.appData().native(), c.dataHome);
        EXPECT_EQ(folders.configDir().native(), c.configHome);
    }
}

TEST(PosixSpecialFolders, DocumentsComeFromUserDirs) {
    struct Case {
        std::string fileText;
        std::string expected;  // relative to the home folder when it starts without '/'
    };
    // Only a double-quoted value that starts with $HOME followed by '/' or the closing quote, or
    // an absolute path, is taken; \" inside stands for a quote, leading spaces are allowed and the
    // last matching line wins, while $HOMEX, unquoted, unclosed and misspelled keys fall back to
    // Documents.
    const Case cases[] = {
        {"", "Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "Docs"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", "My \"Docs\""},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOMEX/Docs\"\n", "Documents"},
        {"XDG_DOCUMENTS_DIR=\"relative\"\n", "Documents"},
        {"XDG_DOCUMENTS_DIR=$HOME/Unquoted\n", "Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Unclosed\n", "Documents"},
        {"XDG_DOCUMENTS_DIRX=\"/wrong\"\n", "Documents"},
        {"XDG_DOCUMENTS_DIR=\"/first\"\nXDG_DOCUMENTS_DIR=\"/second\"\n", "/second"},
    };
    for (const Case& c : cases) {
        test::TempFolder home;
        ASSERT_TRUE(home.ok());
        fs::create_directory(home.path() + "/.config");
        std::ofstream(home.path() + "/.config/user-dirs.dirs") << c.fileText;
        PosixSpecialFolders folders(environment(home.path()));
        // Absolute expectations stand as they are, an empty one means the home folder itself, and
        // others go under home.
        std::string expected = c.expected.starts_with("/") ? c.expected
                               : c.expected.empty()        ? home.path()
                                                           : home.path() + "/" + c.expected;
        EXPECT_EQ(folders.documents().native(), expected) << c.fileText;
    }
}

TEST(PosixSpecialFolders, RuntimeFolderIsPrivate) {
    test::TempFolder root;
    ASSERT_TRUE(root.ok());
    XdgEnvironment env = environment("/home/u");
    env.tempRoot = root.path();
    const std::string own = root.path() + "/qalen-" + std::to_string(env.userId);

    env.runtimeDir = "/run/user/1000";
    EXPECT_EQ(PosixSpecialFolders(env).runtimeDir().native(), "/run/user/1000");

    env.runtimeDir = "relative";
    // A relative runtimeDir is ignored in favour of qalen-<uid> under tempRoot, created with mode
    // 0700.
    EXPECT_EQ(PosixSpecialFolders(env).runtimeDir().native(), own);
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);

    fs::permissions(own, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec);
    EXPECT_EQ(PosixSpecialFolders(env).runtimeDir().native(), own);  // existing: mode tightened
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);

    fs::remove(own);
    fs::create_directory(root.path() + "/elsewhere");
    fs::create_directory_symlink(root.path() + "/elsewhere", own);
    EXPECT_TRUE(PosixSpecialFolders(env).runtimeDir().empty());  // a planted link is refused

    fs::remove(own);
    // A regular file at that name is refused as well, giving an empty path.
    std::ofstream(own) << "not a folder";
    EXPECT_TRUE(PosixSpecialFolders(env).runtimeDir().empty());
}

}  // namespace
}  // namespace qalen::platform
