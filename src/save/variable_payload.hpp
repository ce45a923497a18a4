// The uncompressed payload of a saved variable: its value kind, dimension count and sizes, the data length,
// then the data (every number as 8 bytes; every text as a u32 length and its bytes).
//
// Encoding refuses what the game could never load again; decoding checks every count against the bytes
// present and produces a value apart from the variables, which the caller commits once everything decoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_reader.hpp"
#include "script/variable_record.hpp"

namespace qalen::save {

// The most data bytes a whole-variable payload holds, and the longest text element a load takes.
inline constexpr std::uint32_t kMaxPayloadData = 40'000'000;
inline constexpr std::uint32_t kMaxLoadedText = 4096;

enum class PayloadFault {
    None,
    TooLarge,  // more data than a load takes, or a text longer than a load takes
    Damaged,   // a kind, dimension count, length or count that does not fit the bytes
};

// The whole variable, or (element >= 0) one element of it. Fails with TooLarge instead of making a payload
// a load would refuse.
PayloadFault encodeVariable(const VariableRecord& variable, Bytes& out);
PayloadFault encodeElement(const VariableRecord& variable, std::int64_t element, Bytes& out);

struct DecodedVariable {
    std::uint32_t valueKind = 0;
    std::uint32_t dimCount = 0;
    Dimensions dims{};
    std::vector<std::int64_t> integers;  // integer payloads
    std::vector<double> doubles;         // double payloads
    std::vector<std::string> texts;      // text payloads
    bool textTooLong = false;            // a text element is longer than kMaxLoadedText
};

// Reads a payload. The kind (1..3), the dimension count (0..8) and the data length (at most kMaxPayloadData)
// are checked before anything else; the data must fill the stated length exactly.
PayloadFault decodeVariable(ByteSpan payload, DecodedVariable& out);

}  // namespace qalen::save
