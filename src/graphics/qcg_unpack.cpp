/*
 * Unpacks each part of a .qcg picture straight into its place in the destination, by the header's
 * compression: a plain copy, zlib, snappy or WebP. unpack_qcg_parts puts both parts into one job
 * with one row per part. It runs the job on the worker pool when more than one worker runs and the
 * kind is registered, and otherwise on the calling thread. Either way, each part's result lands in
 * its own slot of the returned array. register_qcg_unpack_jobs must run on the pool before the
 * parallel path can be taken.
 */
#include "graphics/qcg_unpack.hpp"

#include <webp/decode.h>

#include <cstring>

namespace qalen::graphics {
namespace {

bool unpack_zlib(const data::SupportLibraries& libraries, const QcgPart& part) {
    if (!libraries.zlibDecompress) return false;
    // produced starts as the room in the destination and must come back equal to it, so a stream
    // that decodes short fails.
    std::size_t produced = part.unpackedSize;
    return libraries.zlibDecompress(part.destination, produced, part.packed.data(), part.packed.size()) ==
               data::kZlibOk &&
           produced == part.unpackedSize;
}

bool unpack_snappy(const data::SupportLibraries& libraries, const QcgPart& part) {
    if (!libraries.snappyUncompressedLength || !libraries.snappyUncompress) return false;
    std::size_t length = 0;
    // The length the snappy stream declares is checked before decoding, so it must match the part
    // exactly.
    if (libraries.snappyUncompressedLength(part.packed.data(), part.packed.size(), length) !=
            data::kSnappyOk ||
        length != part.unpackedSize)
        return false;
    std::size_t produced = part.unpackedSize;
    return libraries.snappyUncompress(part.packed.data(), part.packed.size(), part.destination, produced) ==
               data::kSnappyOk &&
           produced == part.unpackedSize;
}

// A WebP part is a picture of the full width whose rows fill exactly its part of the buffer.
bool unpack_webp(std::int32_t width, const QcgPart& part) {
    int w = 0;
    int h = 0;
    if (!WebPGetInfo(part.packed.data(), part.packed.size(), &w, &h)) return false;
    // For example, a width of 100 gives a stride of 400 bytes, so a 40000-byte part needs a WebP
    // of width 100 with exactly 100 rows.
    const std::uint64_t stride = static_cast<std::uint64_t>(width) * 4;
    if (w != width || static_cast<std::uint64_t>(h) * stride != part.unpackedSize) return false;
    // Decodes B, G, R, A rows stride bytes apart into the part. A null result is a failure.
    return WebPDecodeBGRAInto(part.packed.data(), part.packed.size(), part.destination, part.unpackedSize,
                              static_cast<int>(stride)) != nullptr;
}

int job_kind(QcgCompression compression) {
    switch (compression) {
        case QcgCompression::Zlib:
            return kJobUnpackZlib;
        case QcgCompression::Snappy:
            return kJobUnpackSnappy;
        case QcgCompression::Webp:
            return kJobUnpackWebp;
        // None and any value outside the enum use the None kind.
        default:
            return kJobUnpackNone;
    }
}

// A job over two "rows": row i is part i.
void unpack_band(const QcgUnpackJob& job, const RowBand& band) {
    // Each index in the band is one part. Its result goes to that part's own slot in the shared
    // array, so two bands never write the same slot.
    for (std::int64_t i = band.first; i < band.end; ++i)
        (*job.unpacked)[static_cast<std::size_t>(i)] = unpack_qcg_part(
            *job.libraries, job.compression, job.width, job.parts[static_cast<std::size_t>(i)]);
}

}  // namespace

bool unpack_qcg_part(const data::SupportLibraries& libraries, QcgCompression compression, std::int32_t width,
                     const QcgPart& part) {
    // An empty part (the whole picture in the other one) has nothing to unpack.
    if (part.unpackedSize == 0 && part.packed.empty()) return true;
    switch (compression) {
        case QcgCompression::None:
            // An uncompressed part must be exactly its unpacked size. The copy is skipped when
            // that size is 0.
            if (part.packed.size() != part.unpackedSize) return false;
            if (part.unpackedSize != 0) std::memcpy(part.destination, part.packed.data(), part.unpackedSize);
            return true;
        case QcgCompression::Zlib:
            return unpack_zlib(libraries, part);
        case QcgCompression::Snappy:
            return unpack_snappy(libraries, part);
        case QcgCompression::Webp:
            return unpack_webp(width, part);
    }
    // Reached for compression values outside the enum.
    return false;
}

void register_qcg_unpack_jobs(WorkerPool& pool) {
    // All four kinds share unpack_band. The compression travels in the job, not in the kind.
    for (int kind : {kJobUnpackNone, kJobUnpackZlib, kJobUnpackSnappy, kJobUnpackWebp})
        pool.register_kind<QcgUnpackJob>(kind, unpack_band);
}

std::array<bool, 2> unpack_qcg_parts(WorkerPool& pool, const data::SupportLibraries& libraries,
                                     QcgCompression compression, std::int32_t width,
                                     const std::array<QcgPart, 2>& parts) {
    std::array<bool, 2> unpacked{};
    const QcgUnpackJob job{&libraries, compression, width, parts, &unpacked};
    const int kind = job_kind(compression);
    // The parallel path hands the pool 2 rows. With a single worker, or with the kind not
    // registered, both parts are unpacked here in one band running from row 0 to row 2.
    if (pool.worker_count() > 1 && pool.has_kind(kind))
        pool.run_job(kind, job, 2);
    else
        unpack_band(job, RowBand{0, 2, 0, 1});
    return unpacked;
}

}  // namespace qalen::graphics
