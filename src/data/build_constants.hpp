// Keys that the compiled data and packs are made with. The original engine leaves them to each build; these
// are ours, shared by the engine, qvasm and qpfpack. A game made by another tool may carry other values,
// given per game in `qalen.ini` or on the command line (`script-key-text`, `pack-name-key`,
// `pack-length-swaps`).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qalen {

inline constexpr const char* kDefaultScriptKeyText = "QA-LEN0502";
inline constexpr std::uint8_t kDefaultPackNameKey = 0xC3;
// The pack length table starts as the identity; these index pairs are swapped, in this order.
inline constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 6> kDefaultPackLengthSwaps = {
    {{0x09, 0x0B}, {0x0C, 0x30}, {0x11, 0x19}, {0x1A, 0x2A}, {0x2E, 0x5B}, {0x41, 0x80}}};

struct DataKeys {
    std::string scriptKeyText = kDefaultScriptKeyText;
    std::uint8_t packNameKey = kDefaultPackNameKey;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> packLengthSwaps{kDefaultPackLengthSwaps.begin(),
                                                                       kDefaultPackLengthSwaps.end()};

    // The 4-byte script key: CRC-32 of the key text, most significant byte first.
    std::array<std::uint8_t, 4> scriptKey() const;
    // The 256-entry pack length table built from the swaps.
    std::array<std::uint8_t, 256> packLengthTable() const;
};

// The command-line spellings of the keys, shared by qalen and the tools: a byte in decimal or 0x-hex ("0xC3",
// "195"), and swap pairs as hex index pairs ("09:0B,0C:30"; empty for none). Nullopt for a malformed value.
std::optional<std::uint8_t> parsePackNameKey(std::string_view text);
std::optional<std::vector<std::pair<std::uint8_t, std::uint8_t>>> parsePackLengthSwaps(std::string_view text);

inline constexpr const char* kDataKeyOptionsHelp =
    "  --script-key-text TEXT     key text the scripts are scrambled with (default QA-LEN0502)\n"
    "  --pack-name-key N          pack name key byte (default 0xC3)\n"
    "  --pack-length-swaps A:B,.. pack length table swaps, hex index pairs (default "
    "09:0B,0C:30,11:19,1A:2A,2E:5B,41:80)\n";

}  // namespace qalen
