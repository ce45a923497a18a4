// Unpacking the two parts of a `.qcg` picture, each into its own range of the pixel buffer. With more than
// one worker the parts are unpacked at once, one job band each; otherwise one after the other here. The
// result is the same either way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/byte_reader.hpp"
#include "data/support_libraries.hpp"
#include "graphics/qcg_format.hpp"
#include "graphics/worker_pool.hpp"

namespace qalen::graphics {

// The worker-pool job kinds of the part unpacking, one per compression.
inline constexpr int kJobUnpackNone = 1000;
inline constexpr int kJobUnpackZlib = 1001;
inline constexpr int kJobUnpackSnappy = 1002;
inline constexpr int kJobUnpackWebp = 1003;

struct QcgPart {
    ByteSpan packed;
    std::uint8_t* destination = nullptr;
    std::size_t unpackedSize = 0;  // the part must unpack to exactly this many bytes
};

struct QcgUnpackJob {
    const data::SupportLibraries* libraries = nullptr;
    QcgCompression compression = QcgCompression::None;
    std::int32_t width = 0;  // of the picture: a WebP part must have it
    std::array<QcgPart, 2> parts{};
    std::array<bool, 2>* unpacked = nullptr;  // each part's band writes its own entry
};

// Unpacks one part; false when it does not unpack to exactly its size.
bool unpack_qcg_part(const data::SupportLibraries& libraries, QcgCompression compression, std::int32_t width,
                     const QcgPart& part);

// Registers the four job kinds with the pool.
void register_qcg_unpack_jobs(WorkerPool& pool);

// Unpacks both parts; which of them unpacked.
std::array<bool, 2> unpack_qcg_parts(WorkerPool& pool, const data::SupportLibraries& libraries,
                                     QcgCompression compression, std::int32_t width,
                                     const std::array<QcgPart, 2>& parts);

}  // namespace qalen::graphics
