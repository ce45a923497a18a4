/*
 * Tests the fault-injecting file system, which wraps a real POSIX file system and fails calls that
 * match registered faults. A fault can match the nth write, any call on one path, or every call of
 * one kind. A matched call returns the fault's error without touching the disk, and all other
 * calls pass through. Each test works in a fresh temporary folder.
 */
#include "platform/headless/fault_injecting_file_system.hpp"

#include <gtest/gtest.h>

#include "platform/posix/posix_file_system.hpp"
#include "support/temp_folder.hpp"

namespace qalen::platform {
namespace {

Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

class FaultInjectionTest : public ::testing::Test {
  protected:
    // Stops the test early if the temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(folder.ok()); }
    test::TempFolder folder;
    FaultInjectingFileSystem files{std::make_unique<PosixFileSystem>()};
};

TEST_F(FaultInjectionTest, FailsTheNthWriteOnly) {
    // Only writes advance the count: the atomic write is the first and the append the second, so
    // only the append fails.
    files.addFault({.writesOnly = true, .nth = 2, .error = FsError::NoSpace});
    HostPath a = folder / "a", b = folder / "b";
    EXPECT_EQ(files.writeFileAtomic(a, bytesOf("1")), FsError::None);
    Bytes read;
    EXPECT_EQ(files.readFile(a, read), FsError::None);  // reads are not counted
    EXPECT_EQ(files.appendFile(b, bytesOf("2")), FsError::NoSpace);
    EXPECT_FALSE(files.stat(b));  // the failed call never reached the disk
    // The fault fires once, so the third write passes.
    EXPECT_EQ(files.appendFile(b, bytesOf("3")), FsError::None);
    EXPECT_EQ(files.injectedFailures(), 1);
}

TEST_F(FaultInjectionTest, FailsEveryCallOnAPathOrOfAKind) {
    HostPath save = folder / "save.sd", other = folder / "other";
    ASSERT_EQ(files.writeFileAtomic(save, bytesOf("kept")), FsError::None);
    // A path fault matches whether the path is the source or the destination. The call-kind fault
    // names no error and yields Io, as the listing case below expects.
    files.addFault({.path = save, .error = FsError::AccessDenied});
    files.addFault({.call = FsCall::ListDirectory});

    struct Case {
        const char* what;
        FsError got, expected;
    };
    Bytes read;
    std::vector<DirEntry> entries;
    // Braced initialisers are evaluated in order, so the calls run top to bottom, and the refused
    // write leaves "kept" in place for the read after clearFaults.
    const Case cases[] = {
        {"write the path", files.writeFileAtomic(save, bytesOf("lost")), FsError::AccessDenied},
        {"read the path", files.readFile(save, read), FsError::AccessDenied},
        {"rename onto the path", files.rename(other, save), FsError::AccessDenied},
        {"copy from the path", files.copyFile(save, other, true), FsError::AccessDenied},
        {"list any folder", files.listDirectory(folder.host(), entries), FsError::Io},
        {"write another path", files.writeFileAtomic(other, bytesOf("x")), FsError::None},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    // stat returns no error code, so the injected failure shows as a missing file.
    EXPECT_FALSE(files.stat(save));  // a failing stat reads as a missing file

    // Clears every fault; the file's earlier contents survived the refused write.
    files.clearFaults();
    ASSERT_EQ(files.readFile(save, read), FsError::None);
    EXPECT_EQ(read, bytesOf("kept"));
    EXPECT_TRUE(files.folderIsWritable(folder.host()));
    files.addFault({.call = FsCall::FolderIsWritable});
    EXPECT_FALSE(files.folderIsWritable(folder.host()));
}

}  // namespace
}  // namespace qalen::platform
