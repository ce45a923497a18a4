// The variable-length LZW of GIF image data: codes of (minimum code size + 1) up to 12 bits, least
// significant bit first, a clear code 2^min and an end code 2^min + 1, a table of 4096 entries that stops
// growing when full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/byte_reader.hpp"

namespace qalen::graphics {

enum class LzwOutcome {
    Complete,     // the end code came, or every pixel was written
    DataEnded,    // the data ran out first; the pixels not reached are 0
    InvalidCode,  // a code that names no table entry
};

// Decodes `data` (the image's sub-blocks joined) into exactly `out.size()` colour indices; anything the
// stream holds past that is ignored. `minCodeSize` must be 2..8.
LzwOutcome decode_gif_lzw(ByteSpan data, int minCodeSize, std::span<std::uint8_t> out);

}  // namespace qalen::graphics
