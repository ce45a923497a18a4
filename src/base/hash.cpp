#include "base/hash.hpp"

#include <zlib.h>

#include <climits>

namespace qalen {

std::uint32_t murmurHash2Seeded(const void* data, std::size_t length, std::uint32_t seed) {
    constexpr std::uint32_t m = 0x5BD1E995;
    constexpr int r = 24;
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint32_t h = seed ^ static_cast<std::uint32_t>(length);
    while (length >= 4) {
        std::uint32_t k = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                          std::uint32_t{p[3]} << 24;
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        p += 4;
        length -= 4;
    }
    switch (length) {
        case 3:
            h ^= std::uint32_t{p[2]} << 16;
            [[fallthrough]];
        case 2:
            h ^= std::uint32_t{p[1]} << 8;
            [[fallthrough]];
        case 1:
            h ^= std::uint32_t{p[0]};
            h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t length) {
    const auto* p = static_cast<const Bytef*>(data);
    uLong value = crc;
    while (length > 0) {  // zlib takes at most a uInt per call
        uInt chunk = length > UINT_MAX ? UINT_MAX : static_cast<uInt>(length);
        value = ::crc32(value, p, chunk);
        p += chunk;
        length -= chunk;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace qalen
