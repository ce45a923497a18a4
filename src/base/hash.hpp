// The engine's two hashes: MurmurHash2 (pack checksums, pack name hashes, label hashes, the general string
// hash) and CRC-32 (zlib's; script key, recovery records, the math command).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qalen {

// MurmurHash2, 32-bit; tail bytes are mixed as unsigned bytes. The engine always uses seed 0.
std::uint32_t murmurHash2Seeded(const void* data, std::size_t length, std::uint32_t seed);
inline std::uint32_t murmurHash2(const void* data, std::size_t length) {
    return murmurHash2Seeded(data, length, 0);
}
inline std::uint32_t murmurHash2(std::string_view s) {
    return murmurHash2(s.data(), s.size());
}

// CRC-32 of IEEE 802.3 / zlib. `crc32Update` continues a running value (start with 0).
std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t length);
inline std::uint32_t crc32(const void* data, std::size_t length) {
    return crc32Update(0, data, length);
}
inline std::uint32_t crc32(std::string_view s) {
    return crc32(s.data(), s.size());
}

}  // namespace qalen
