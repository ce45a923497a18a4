/*
 * Exercises the POSIX file system wrapper in a fresh temporary folder per test, checking the
 * FsError of each call on success and failure, then what is left on disk. The fixture's write,
 * read and names helpers go through the wrapper itself, so each test acts and observes through the
 * same calls, while std::filesystem only sets up permissions, links and cwd-based expectations.
 * names() marks directories with a trailing '/', so one vector comparison checks entry names,
 * their sorted order and their kinds, and shows that failed operations left no stray files.
 */
#include "platform/posix/posix_file_system.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>

#include "support/temp_folder.hpp"

namespace qalen::platform {
namespace {

namespace fs = std::filesystem;

// Copies the characters one per byte with no terminator, so an empty string gives empty Bytes.
Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

class PosixFileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder.ok()); }

    void write(const std::string& name, const std::string& content) {
        // An ASSERT inside a helper only returns from the helper, not from the test; the streamed
        // name tells which write failed.
        ASSERT_EQ(files.writeFileAtomic(folder / name, bytesOf(content)), FsError::None) << name;
    }
    std::string read(const std::string& name) {
        Bytes data;
        // EXPECT rather than ASSERT because ASSERT needs a void function; on failure the test goes
        // on with whatever data then holds.
        EXPECT_EQ(files.readFile(folder / name, data), FsError::None) << name;
        return std::string(data.begin(), data.end());
    }
    std::vector<std::string> names(const std::string& sub = "") {
        std::vector<DirEntry> entries;
        EXPECT_EQ(files.listDirectory(sub.empty() ? folder.host() : folder / sub, entries), FsError::None);
        std::vector<std::string> result;
        for (const DirEntry& e : entries) result.push_back(e.name + (e.isDirectory ? "/" : ""));
        return result;
    }

    test::TempFolder folder;
    PosixFileSystem files;
};

TEST_F(PosixFileSystemTest, AtomicWriteReplacesAndLeavesNoTemporaries) {
    write("save.sd", "first");
    // Narrowing the mode to owner read/write before replacing lets the check below show that the
    // new file keeps the old file's permissions.
    fs::permissions(folder.path() + "/save.sd", fs::perms::owner_read | fs::perms::owner_write);
    write("save.sd", "second, longer");
    EXPECT_EQ(read("save.sd"), "second, longer");
    // Masking with perms::all keeps only the nine rwx bits.
    EXPECT_EQ(fs::status(folder.path() + "/save.sd").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    write("empty", "");
    EXPECT_EQ(read("empty"), "");
    EXPECT_EQ(names(), (std::vector<std::string>{"empty", "save.sd"}));

    ASSERT_EQ(files.makeDirectory(folder / "dir"), FsError::None);
    // Failed writes, onto a directory or under a missing parent, must leave nothing behind, which
    // the listing after them confirms.
    EXPECT_EQ(files.writeFileAtomic(folder / "dir", bytesOf("x")), FsError::IsADirectory);
    EXPECT_EQ(files.writeFileAtomic(folder / "missing/file", bytesOf("x")), FsError::NotFound);
    EXPECT_EQ(names(), (std::vector<std::string>{"dir/", "empty", "save.sd"}));
}

TEST_F(PosixFileSystemTest, ReadFileChecksTheCapBeforeReading) {
    write("hundred", std::string(100, 'x'));
    Bytes data = bytesOf("untouched");
    // A cap one below the size is refused and data is left as it was; a cap equal to the size is
    // accepted, so the cap is inclusive.
    EXPECT_EQ(files.readFile(folder / "hundred", data, 99), FsError::TooLarge);
    EXPECT_EQ(data, bytesOf("untouched"));
    EXPECT_EQ(files.readFile(folder / "hundred", data, 100), FsError::None);
    EXPECT_EQ(data.size(), 100u);
    EXPECT_EQ(files.readFile(folder / "nothing", data), FsError::NotFound);
    EXPECT_EQ(files.readFile(folder.host(), data), FsError::IsADirectory);
    // A path that runs through a regular file reports NotADirectory.
    EXPECT_EQ(files.readFile(folder / "hundred/below", data), FsError::NotADirectory);
}

TEST_F(PosixFileSystemTest, ReadAtStaysInsideTheFile) {
    write("pack", "0123456789");
    std::unique_ptr<ReadableFile> file;
    ASSERT_EQ(files.openRead(folder / "pack", file), FsError::None);
    EXPECT_EQ(file->size(), 10u);
    char buffer[16] = {};
    EXPECT_EQ(file->readAt(3, buffer, 4), FsError::None);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    // 6 + 4 ends exactly at size 10, which is allowed, as is a zero-length read at offset 10; 7 +
    // 4 = 11 and an offset of 11 lie past the end and give Io, with no short read.
    EXPECT_EQ(file->readAt(6, buffer, 4), FsError::None);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file->readAt(10, buffer, 0), FsError::None);
    EXPECT_EQ(file->readAt(7, buffer, 4), FsError::Io);
    EXPECT_EQ(file->readAt(11, buffer, 0), FsError::Io);
    // offset + 2 would wrap to 1 in 64-bit unsigned arithmetic, yet the read is still refused.
    EXPECT_EQ(file->readAt(std::numeric_limits<std::uint64_t>::max(), buffer, 2), FsError::Io);
    EXPECT_EQ(files.openRead(folder / "none", file), FsError::NotFound);
    EXPECT_EQ(files.openRead(folder.host(), file), FsError::IsADirectory);
}

TEST_F(PosixFileSystemTest, ListingsAreSortedByBytes) {
    // Bytewise order puts 'B' (0x42) and 'Z' (0x5A) before '_' (0x5F), then lowercase, and the
    // name starting with byte 0xE3 after all ASCII.
    for (const char* name : {"b", "B", "a.txt", "\xE3\x81\x82", "Z", "_"}) write(name, "");
    ASSERT_EQ(files.makeDirectory(folder / "sub"), FsError::None);
    // The symlink to a directory is listed as a directory, so its kind follows the link.
    fs::create_directory_symlink(folder.path() + "/sub", folder.path() + "/link");
    EXPECT_EQ(names(),
              (std::vector<std::string>{"B", "Z", "_", "a.txt", "b", "link/", "sub/", "\xE3\x81\x82"}));
    EXPECT_EQ(names("sub"), std::vector<std::string>{});

    std::vector<DirEntry> entries;
    EXPECT_EQ(files.listDirectory(folder / "missing", entries), FsError::NotFound);
    EXPECT_EQ(files.listDirectory(folder / "b", entries), FsError::NotADirectory);
}

TEST_F(PosixFileSystemTest, FolderAndFileOperationsReportTheirErrors) {
    EXPECT_EQ(files.makeDirectory(folder / "d"), FsError::None);
    // Creating twice gives Exists, and a missing parent gives NotFound, so no parent folders are
    // made.
    EXPECT_EQ(files.makeDirectory(folder / "d"), FsError::Exists);
    EXPECT_EQ(files.makeDirectory(folder / "x/y"), FsError::NotFound);
    write("d/f", "1");
    EXPECT_EQ(files.removeDirectory(folder / "d"), FsError::NotEmpty);
    EXPECT_EQ(files.removeFile(folder / "d"), FsError::IsADirectory);
    EXPECT_EQ(files.removeDirectory(folder / "d/f"), FsError::NotADirectory);
    EXPECT_EQ(files.removeFile(folder / "d/f"), FsError::None);
    EXPECT_EQ(files.removeFile(folder / "d/f"), FsError::NotFound);
    EXPECT_EQ(files.removeDirectory(folder / "d"), FsError::None);
    // stat gives an empty result for a path that no longer exists.
    EXPECT_FALSE(files.stat(folder / "d"));

    write("log", "a");
    EXPECT_EQ(files.appendFile(folder / "log", bytesOf("bc")), FsError::None);
    EXPECT_EQ(files.appendFile(folder / "new", bytesOf("x")), FsError::None);
    EXPECT_EQ(read("log"), "abc");
    EXPECT_EQ(read("new"), "x");

    EXPECT_EQ(files.rename(folder / "new", folder / "renamed"), FsError::None);
    EXPECT_EQ(read("renamed"), "x");
    EXPECT_EQ(files.rename(folder / "new", folder / "again"), FsError::NotFound);

    auto st = files.stat(folder / "log");
    ASSERT_TRUE(st);
    EXPECT_FALSE(st->isDirectory);
    EXPECT_EQ(st->size, 3u);
    EXPECT_TRUE(st->writable);
    EXPECT_GT(st->modifiedUnixSeconds, 0);
    auto dirStat = files.stat(folder.host());
    ASSERT_TRUE(dirStat);
    EXPECT_TRUE(dirStat->isDirectory);
}

TEST_F(PosixFileSystemTest, CopyHonoursOverwrite) {
    write("a", "source");
    write("b", "target");
    EXPECT_EQ(files.copyFile(folder / "a", folder / "b", false), FsError::Exists);
    EXPECT_EQ(read("b"), "target");
    EXPECT_EQ(files.copyFile(folder / "a", folder / "b", true), FsError::None);
    EXPECT_EQ(read("b"), "source");
    EXPECT_EQ(files.copyFile(folder / "a", folder / "c", false), FsError::None);
    EXPECT_EQ(read("c"), "source");
    // Copying a file onto itself with overwrite must keep its content.
    EXPECT_EQ(files.copyFile(folder / "a", folder / "a", true), FsError::None);
    EXPECT_EQ(read("a"), "source");
    EXPECT_EQ(files.copyFile(folder / "none", folder / "d", true), FsError::NotFound);
    ASSERT_EQ(files.makeDirectory(folder / "dir"), FsError::None);
    EXPECT_EQ(files.copyFile(folder / "a", folder / "dir", true), FsError::IsADirectory);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c", "dir/"}));
}

TEST_F(PosixFileSystemTest, WritableFolderTestLeavesNothingBehind) {
    EXPECT_TRUE(files.folderIsWritable(folder.host()));
    EXPECT_EQ(names(), std::vector<std::string>{});
    EXPECT_FALSE(files.folderIsWritable(folder / "missing"));
    if (::geteuid() != 0) {  // permissions do not stop root
        ASSERT_EQ(files.makeDirectory(folder / "ro"), FsError::None);
        fs::permissions(folder.path() + "/ro", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(files.folderIsWritable(folder / "ro"));
    }
}

TEST_F(PosixFileSystemTest, AbsoluteNormalises) {
    const std::string cwd = fs::current_path().string();
    // '.' is dropped, '..' removes y and the trailing slash goes, giving /x/z; a relative path is
    // resolved against the current folder.
    EXPECT_EQ(files.absolute(HostPath("/x/./y/../z/")).native(), "/x/z");
    EXPECT_EQ(files.absolute(HostPath("/")).native(), "/");
    EXPECT_EQ(files.absolute(HostPath("a/../b")).native(), (fs::path(cwd) / "b").string());
}

}  // namespace
}  // namespace qalen::platform
