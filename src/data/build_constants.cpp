/*
 * Derives the script key and pack length table from DataKeys, and parses the command-line
 * spellings of the pack name key and swap list into those fields' types.
 */
#include "data/build_constants.hpp"

#include <charconv>

#include "base/hash.hpp"

namespace qalen {
namespace {

std::optional<std::uint8_t> parseByte(std::string_view text, int base) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Rejects empty text, trailing characters and values over 255, so "256" and "1f " both fail.
    // from_chars accepts no sign and no "0x" prefix.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::array<std::uint8_t, 4> DataKeys::scriptKey() const {
    // Bytes go most significant first: a CRC of 0x11223344 gives {0x11, 0x22, 0x33, 0x44}.
    std::uint32_t crc = crc32(scriptKeyText);
    return {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
            static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
}

std::array<std::uint8_t, 256> DataKeys::packLengthTable() const {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
    // Swaps apply in list order to the current table, so (1,2) then (2,3) leaves entry 2 holding 3
    // and entry 3 holding 1.
    for (auto [a, b] : packLengthSwaps) std::swap(table[a], table[b]);
    return table;
}

std::optional<std::uint8_t> parsePackNameKey(std::string_view text) {
    // "0x" alone is too short for this branch and fails in the decimal parse.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parseByte(text.substr(2), 16);
    return parseByte(text, 10);
}

std::optional<std::vector<std::pair<std::uint8_t, std::uint8_t>>> parsePackLengthSwaps(
    std::string_view text) {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> swaps;
    // A trailing comma ends the loop with the list accepted. An empty piece anywhere else has no
    // colon and fails.
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view pair = text.substr(0, comma);
        std::size_t colon = pair.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        auto a = parseByte(pair.substr(0, colon), 16);
        auto b = parseByte(pair.substr(colon + 1), 16);
        if (!a || !b) return std::nullopt;
        swaps.emplace_back(*a, *b);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return swaps;
}

}  // namespace qalen
