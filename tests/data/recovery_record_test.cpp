/*
 * Tests verifyAndRepair against records from makeRecoveryRecord. A matching checksum returns
 * Intact without reading the record. Damage inside one block is rebuilt in place. Damage in two
 * blocks, and each malformed, truncated or empty record listed, gives Damaged. The record reaches
 * the code under test only through a RecordReader callback, which readerOver builds over the
 * record bytes.
 */
#include "data/recovery_record.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "base/hash.hpp"
#include "data/pack_fixture.hpp"

namespace qalen::data {
namespace {

using test::patternBytes;

// The reader captures the record by reference, so the record must outlive it. A read succeeds only
// when the whole range lies inside the record. Checking offset first keeps record.size() - offset
// from wrapping, and comparing count with that difference avoids overflow in offset + count
// (offset 2^64-1 with count 2 is refused). A zero-byte read skips memcpy.
RecordReader readerOver(const Bytes& record) {
    return [&record](std::uint64_t offset, void* out, std::size_t count) {
        if (offset > record.size() || count > record.size() - offset) return false;
        if (count) std::memcpy(out, record.data() + offset, count);
        return true;
    };
}

TEST(VerifyAndRepair, IntactDataNeverReadsTheRecord) {
    Bytes data = patternBytes(3000);
    RecordReader refuse = [](std::uint64_t, void*, std::size_t) -> bool {
        ADD_FAILURE() << "record read for intact data";
        return false;
    };
    EXPECT_EQ(verifyAndRepair(data, murmurHash2(data.data(), data.size()), refuse), RepairResult::Intact);
}

TEST(VerifyAndRepair, RebuildsOneDamagedBlock) {
    struct Case {
        std::size_t length;
        std::vector<std::size_t> flips;
        RepairResult expected;
    };
    const Case cases[] = {
        {1, {0}, RepairResult::Repaired},
        {1023, {1022}, RepairResult::Repaired},
        {1024, {0, 1023}, RepairResult::Repaired},  // two bytes of the same block
        {1025, {1024}, RepairResult::Repaired},     // the one-byte last block
        {4096, {2048 + 17}, RepairResult::Repaired},
        {5000, {0}, RepairResult::Repaired},
        {5000, {4999}, RepairResult::Repaired},     // inside the short last block
        {5000, {10, 1030}, RepairResult::Damaged},  // two blocks
        {5000, {100, 4100}, RepairResult::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "length " << c.length << ", first flip " << c.flips[0]);
        Bytes original = patternBytes(c.length, static_cast<std::uint32_t>(c.length));
        Bytes record = makeRecoveryRecord(original);
        EXPECT_EQ(record.size(), recoveryRecordSize(c.length));
        Bytes data = original;
        for (std::size_t at : c.flips) data[at] ^= 0x5A;
        // The checksum covers the undamaged original, so every flip makes the data fail it and
        // forces the record to be used.
        EXPECT_EQ(verifyAndRepair(data, murmurHash2(original.data(), original.size()), readerOver(record)),
                  c.expected);
        // Only a successful repair is compared byte for byte; after Damaged the data is not
        // checked.
        if (c.expected == RepairResult::Repaired) {
            EXPECT_EQ(data, original);
        }
    }
}

TEST(VerifyAndRepair, UnusableRecordsFail) {
    Bytes original = patternBytes(3000);
    std::uint32_t checksum = murmurHash2(original.data(), original.size());
    Bytes good = makeRecoveryRecord(original);
    struct Case {
        const char* what;
        Bytes record;
    };
    // Copies the good record and writes v over the four bytes at `at`, least significant first.
    // The case names place the parity length at offset 0 and the block count at offset 4.
    auto withU32 = [&](std::size_t at, std::uint32_t v) {
        Bytes r = good;
        for (int i = 0; i < 4; ++i) r[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return r;
    };
    const Case cases[] = {
        {"no recovery data", makeEmptyRecoveryRecord()},
        {"short parity length", withU32(0, 512)},
        {"huge parity length", withU32(0, 0xFFFFFFFF)},
        {"block count too small", withU32(4, 2)},
        {"block count huge", withU32(4, 0xFFFFFFFF)},
        {"truncated parity", Bytes(good.begin(), good.end() - 1)},
        {"truncated head", Bytes(good.begin(), good.begin() + 6)},
        {"empty", Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes data = original;
        // One flipped bit makes the record necessary, so every bad record is actually consulted
        // and none may yield a repair.
        data[1500] ^= 1;
        EXPECT_EQ(verifyAndRepair(data, checksum, readerOver(c.record)), RepairResult::Damaged);
    }
}

TEST(VerifyAndRepair, EmptyData) {
    Bytes empty;
    Bytes record = makeRecoveryRecord(empty);
    // Empty data with checksum 0 counts as Intact, while checksum 1 is reported as Damaged.
    EXPECT_EQ(verifyAndRepair(empty, 0, readerOver(record)), RepairResult::Intact);
    EXPECT_EQ(verifyAndRepair(empty, 1, readerOver(record)), RepairResult::Damaged);
}

}  // namespace
}  // namespace qalen::data
