// Single-instance locks: one holder at a time, across processes, and no lock outlives its process.
#include "platform/posix/posix_instance_locks.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/temp_folder.hpp"

namespace qalen::platform {
namespace {

// locks is declared after folder, and members are built in declaration order, so folder.host()
// already exists when locks is initialised.
class PosixInstanceLocksTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder.ok()); }

    // Whether another process gets the lock `name` now: a child tries once and tells by its exit status.
    bool otherProcessGetsLock(const std::string& name) {
        // The child makes its own lock set so the attempt comes from another process; _exit skips
        // atexit handlers and static destructors, so the child runs none of the parent's exit-time
        // work.
        pid_t child = fork();
        if (child == 0) {
            PosixInstanceLocks theirs(folder.host());
            _exit(theirs.tryLock(name) ? 0 : 1);
        }
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return false;
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        // A child that did not exit normally counts as not having got the lock.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    test::TempFolder folder;
    PosixInstanceLocks locks{folder.host()};
};

TEST_F(PosixInstanceLocksTest, OneHolderAtATimeAcrossProcesses) {
    const std::string name = "c:\\games\\demo\\qalen.exe";
    std::unique_ptr<InstanceLock> held = locks.tryLock(name);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(otherProcessGetsLock(name));
    EXPECT_EQ(locks.tryLock(name), nullptr) << "a second attempt in the same process fails as well";
    EXPECT_TRUE(otherProcessGetsLock("c:\\games\\other\\qalen.exe")) << "other names are independent";

    // Destroying the handle releases the lock, after which both another process and this one get
    // it.
    held.reset();
    EXPECT_TRUE(otherProcessGetsLock(name));
    EXPECT_NE(locks.tryLock(name), nullptr);
}

TEST_F(PosixInstanceLocksTest, AKilledHolderLeavesNoStaleLock) {
    const std::string name = "qa-len1";
    // ready carries the child's result; stay is never written, so the child's read blocks and it
    // keeps the lock until killed.
    int ready[2], stay[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(stay), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PosixInstanceLocks theirs(folder.host());
        auto lock = theirs.tryLock(name);
        char told = lock ? 'y' : 'n';
        if (write(ready[1], &told, 1) != 1) _exit(2);
        char never = 0;
        (void)!read(stay[0], &never, 1);  // holds the lock until killed
        _exit(0);
    }
    close(ready[1]);
    close(stay[0]);
    char told = 0;
    ASSERT_EQ(read(ready[0], &told, 1), 1);
    EXPECT_EQ(told, 'y');
    EXPECT_EQ(locks.tryLock(name), nullptr);

    // SIGKILL runs no destructor in the child, so only the lock ending with its process can free
    // it.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    close(stay[1]);
    EXPECT_NE(locks.tryLock(name), nullptr);
}

TEST_F(PosixInstanceLocksTest, WithoutARuntimeFolderEveryLockIsGranted) {
    // An empty runtime folder grants every attempt, even the same name twice in one process.
    PosixInstanceLocks nowhere{HostPath()};
    auto first = nowhere.tryLock("x");
    auto second = nowhere.tryLock("x");
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
}

TEST(LockFileName, UnsafeBytesAreEscapedAndLongNamesCut) {
    // Each byte outside the kept set becomes %XX in uppercase hex, such as ':' to %3A, '\\' to
    // %5C, '/' to %2F and ' ' to %20, between the fixed qalen- prefix and .lock suffix.
    const std::pair<std::string, std::string> cases[] = {
        {"qa-len1", "qalen-qa-len1.lock"},
        {"c:\\games\\demo\\qalen.exe", "qalen-c%3A%5Cgames%5Cdemo%5Cqalen.exe.lock"},
        {"../up", "qalen-..%2Fup.lock"},
        {"a b\xE3\x81\x82", "qalen-a%20b%E3%81%82.lock"},
        {"", "qalen-.lock"},
    };
    for (const auto& [name, file] : cases) EXPECT_EQ(lockFileName(name), file) << name;

    // Names differing only after the cut stay apart.
    const std::string a = lockFileName(std::string(300, 'x') + "a");
    const std::string b = lockFileName(std::string(300, 'x') + "b");
    EXPECT_NE(a, b);
    EXPECT_LE(a.size(), 205u);
    EXPECT_EQ(a.substr(a.size() - 5), ".lock");
}

}  // namespace
}  // namespace qalen::platform
