#include "base/hash.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace qalen {
namespace {

TEST(MurmurHash2, SmhasherVerificationValue) {
    // SMHasher's check: hash keys {0}, {0,1}, ... with seed 256 - length, then hash the 256 results with seed
    // 0.
    std::uint8_t key[256];
    std::uint8_t hashes[256 * 4];
    for (int i = 0; i < 256; ++i) {
        key[i] = static_cast<std::uint8_t>(i);
        std::uint32_t h = murmurHash2Seeded(key, i, 256 - i);
        for (int b = 0; b < 4; ++b) hashes[i * 4 + b] = static_cast<std::uint8_t>(h >> (8 * b));
    }
    EXPECT_EQ(murmurHash2Seeded(hashes, sizeof hashes, 0), 0x27864C1Eu);
}

TEST(MurmurHash2, EngineVectors) {
    EXPECT_EQ(murmurHash2("qvbin\\qvcfg.qbn"), 0x028FA48Au);
    const std::uint8_t highTail[] = {0x82, 0xA0, 0xFF};  // tail bytes must mix in as unsigned
    EXPECT_EQ(murmurHash2(highTail, sizeof highTail), 0xB7469310u);
    EXPECT_EQ(murmurHash2("", 0), 0u);
}

TEST(Crc32, StandardCheckValue) {
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32("", 0), 0u);
    EXPECT_EQ(crc32Update(crc32("1234"), "56789", 5), 0xCBF43926u);
}

}  // namespace
}  // namespace qalen
