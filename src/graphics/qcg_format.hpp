// The `.qcg` picture container: a ready-made B, G, R, A picture (top-down, no gap between rows) cut at any
// byte into two parts, each packed on its own so that both can be unpacked at once.
//
//   0  "QCG\0"            4  width (i32)         8  height (i32)      12 reserved
//   16 compression        20 reserved (12 bytes)
//   32 unpacked size 1    36 packed size 1       40 reserved (8 bytes)
//   48 unpacked size 2    52 packed size 2       56 part 1, then part 2
//
// With compression 3 each part is a whole WebP picture of the full width whose rows fill its part.
#pragma once

#include <array>
#include <cstdint>

#include "base/byte_reader.hpp"

namespace qalen::graphics {

enum class QcgCompression : std::uint32_t { None = 0, Zlib = 1, Snappy = 2, Webp = 3 };

inline constexpr std::size_t kQcgHeaderSize = 56;

struct QcgPartSizes {
    std::uint32_t unpacked = 0;
    std::uint32_t packed = 0;
};

struct QcgHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t compression = 0;
    std::array<QcgPartSizes, 2> parts{};
};

// Reads the header fields; false when the file is shorter than the header or its magic is wrong.
bool read_qcg_header(ByteSpan file, QcgHeader& header);

}  // namespace qalen::graphics
