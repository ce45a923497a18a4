/*
 * Derives binary data keys: a four-byte script key from the CRC-32 of the key text, most
 * significant byte first, and a byte table built by swapping entries of the identity.
 */
#include "core/build_constants.hpp"

#include "data/hash.hpp"

namespace qalen {

std::array<std::uint8_t, 4> DataKeys::scriptKey() const {
    std::uint32_t crc = crc32(scriptKeyText);
    return {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
            static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
}

std::array<std::uint8_t, 256> DataKeys::packLengthTable() const {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
    // Pairs swap in list order, so a later pair can move an entry that an earlier one moved, and a
    // repeated pair undoes itself.
    for (auto [a, b] : packLengthSwaps) std::swap(table[a], table[b]);
    return table;
}

}  // namespace qalen
