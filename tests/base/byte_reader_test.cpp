/*
 * Tests ByteReader on bytes made by ByteWriter: little-endian values read back in order, reads
 * fail once the data runs out, and failed reads, skips and seeks leave the position unchanged.
 * Also checks the allocation size cap.
 */
#include "base/byte_reader.hpp"

#include <gtest/gtest.h>

namespace qalen {
namespace {

TEST(ByteReader, ReadsLittleEndianAndStopsAtTheEnd) {
    ByteWriter w;
    w.u8(0xAB).u16(0x1234).u32(0xDEADBEEF).i64(-2).f64(1.5).cstring("hi");
    Bytes data = w.take();
    ByteReader r(data);
    std::uint8_t a;
    std::uint16_t b;
    std::uint32_t c;
    std::int64_t d;
    double e;
    std::string s;
    ASSERT_TRUE(r.u8(a) && r.u16(b) && r.u32(c) && r.i64(d) && r.f64(e) && r.cstring(s));
    EXPECT_EQ(a, 0xAB);
    EXPECT_EQ(b, 0x1234);
    EXPECT_EQ(c, 0xDEADBEEFu);
    EXPECT_EQ(d, -2);
    EXPECT_EQ(e, 1.5);
    EXPECT_EQ(s, "hi");
    EXPECT_TRUE(r.atEnd());
    EXPECT_TRUE(r.ok());
    // Being at the end does not clear ok(); only a read that fails does.
    EXPECT_FALSE(r.u8(a));
    EXPECT_FALSE(r.ok());
}

TEST(ByteReader, FailedReadsLeaveThePositionAlone) {
    const std::uint8_t data[] = {1, 2, 3};
    ByteReader r(data, sizeof data);
    std::uint32_t v;
    EXPECT_FALSE(r.u32(v));
    EXPECT_EQ(r.position(), 0u);
    EXPECT_FALSE(r.bytes(4).has_value());
    EXPECT_FALSE(r.skip(4));
    EXPECT_FALSE(r.seek(4));
    // Seeking to exactly the size is allowed, which leaves cstring with no terminator to find.
    EXPECT_TRUE(r.seek(3));
    std::string s;
    EXPECT_FALSE(r.cstring(s));  // no terminator left
    // Position plus SIZE_MAX would overflow, and the skip still has to fail.
    EXPECT_FALSE(r.skip(SIZE_MAX));
}

TEST(ByteReader, AllocationCapRejectsLyingCounts) {
    EXPECT_TRUE(allocationFits(1000, 4));
    // The second case overflows 64 bits when multiplied, and it must be rejected as well.
    EXPECT_FALSE(allocationFits(0xFFFFFFFFu, 8));
    EXPECT_FALSE(allocationFits(UINT64_MAX, 2));
}

}  // namespace
}  // namespace qalen
