// Named shared memory: two mappings of one name see each other's writes; the creator removes the name.
#include "platform/posix/posix_shared_memory.hpp"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace qalen::platform {
namespace {

// A name no other test run uses at the same time.
std::string uniqueName(const char* what) {
    return std::string("test/") + what + "-" + std::to_string(getpid());
}

TEST(PosixSharedMemory, TwoMappingsShareTheirBytesAndTheCreatorCleansUp) {
    PosixSharedMemory memory;
    const std::string name = uniqueName("share");
    auto created = memory.create(name, 4096);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->size(), 4096u);
    EXPECT_EQ(created->data()[0], 0) << "a new block starts zeroed";
    auto opened = memory.open(name, 4096);
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened->data(), created->data());

    std::memcpy(created->data() + 100, "from the creator", 16);
    EXPECT_EQ(std::memcmp(opened->data() + 100, "from the creator", 16), 0);
    opened->data()[4095] = 0x5A;
    EXPECT_EQ(created->data()[4095], 0x5A);

    // Creating a name that exists opens it, as a named file mapping does.
    auto again = memory.create(name, 4096);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->data()[4095], 0x5A);
    again.reset();
    EXPECT_NE(memory.open(name, 16), nullptr) << "only the first creator removes the name";

    EXPECT_EQ(memory.open(name, 8192), nullptr) << "a block smaller than asked is refused";
    created.reset();
    EXPECT_EQ(memory.open(name, 4096), nullptr) << "the name is gone with its creator";
    EXPECT_EQ(opened->data()[4095], 0x5A) << "an open mapping stays usable";
}

TEST(PosixSharedMemory, MissingNamesAndEmptyBlocksAreRefused) {
    PosixSharedMemory memory;
    EXPECT_EQ(memory.open(uniqueName("never-made"), 16), nullptr);
    EXPECT_EQ(memory.create(uniqueName("empty"), 0), nullptr);
    EXPECT_EQ(memory.open(uniqueName("empty"), 1), nullptr) << "a failed create leaves no name behind";
}

TEST(SharedMemoryObjectName, OneFlatNamePerUser) {
    EXPECT_EQ(sharedMemoryObjectName("QVCOMPILE", 1000), "/qalen-1000-QVCOMPILE");
    EXPECT_EQ(sharedMemoryObjectName("a/b/c", 7), "/qalen-7-a_b_c");
    EXPECT_EQ(sharedMemoryObjectName(std::string(400, 'x'), 7).size(), std::size_t{NAME_MAX - 1});
}

}  // namespace
}  // namespace qalen::platform
