// Writing `.qcg` pictures (for tools that convert a game's pictures, and for tests and benchmarks).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/byte_reader.hpp"
#include "data/support_libraries.hpp"
#include "graphics/qcg_format.hpp"

namespace qalen::graphics {

// Packs a width x height picture (B, G, R, A, top-down, no gap between rows) cut after `splitBytes` bytes.
// WebP parts are lossless and must hold whole rows, so `splitBytes` must then be a multiple of width * 4.
// False when the cut or size is impossible or a library fails.
bool encode_qcg(const data::SupportLibraries& libraries, const std::uint32_t* pixels, std::int32_t width,
                std::int32_t height, QcgCompression compression, std::size_t splitBytes, Bytes& out);

}  // namespace qalen::graphics
