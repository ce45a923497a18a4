/*
 * readPackEntry opens the archive, reads the 21-byte info block at the given position and checks
 * its sizes against the pack. It then reads stored bytes straight into `out`, or reads zlib input
 * into a separate buffer for decompressEntry. The recovery record used for repair lies just after
 * the entry's stored bytes and is read through the same open pack. Every failure reports once and
 * leaves `out` empty: -2 means damage or a failed expansion, and -3 means an archive that cannot
 * be opened, an unknown method or a lack of memory.
 */
#include "data/pack_entry_reader.hpp"

#include <climits>
#include <new>
#include <string>

#include "base/error_codes.hpp"
#include "base/hash.hpp"
#include "data/pack_format.hpp"

namespace qalen::data {
namespace {

void reportDamaged(ErrorReporter& errors, std::string_view archivePath, std::string_view name) {
    errors.report(error_code::kDamagedPackEntry, {std::string(archivePath), std::string(name)}, true);
}

// Expands once. A stream that ends before `out` is full counts as corrupt: the entry promised more bytes.
int inflateOnce(const SupportLibraries& libraries, ByteSpan input, std::span<std::uint8_t> out) {
    std::size_t produced = 0;
    int result = zlibInflate(libraries, input, out.data(), out.size(), produced);
    // zlib can report success on a stream that stops short; counting that as a data error sends it
    // down the repair path.
    if (result == kZlibOk && produced != out.size()) return kZlibDataError;
    return result;
}

}  // namespace

std::uint64_t maxInflatedSize(std::uint64_t storedSize) {
    // Callers pass 32-bit stored sizes, so the product fits in 64 bits. For example, 100 stored
    // bytes allow up to 104,224 unpacked bytes.
    return storedSize * 1032 + 1024;
}

int decompressEntry(ErrorReporter& errors, const SupportLibraries& libraries, std::span<std::uint8_t> input,
                    std::span<std::uint8_t> out, std::uint32_t checksum, const RecordReader& readRecord,
                    std::string_view name, std::string_view archivePath) {
    int result = inflateOnce(libraries, input, out);
    // A damaged stream may also fail in other ways (overrunning the output, say): when the stored bytes do
    // not match their checksum the failure is damage and the repair is tried first.
    bool damaged = result == kZlibDataError ||
                   (result != kZlibOk && murmurHash2(input.data(), input.size()) != checksum);
    if (damaged) {
        if (verifyAndRepair(input, checksum, readRecord) == RepairResult::Damaged) {
            reportDamaged(errors, archivePath, name);
            return -2;
        }
        result = inflateOnce(libraries, input, out);
        // The retry reads the same `input` that verifyAndRepair was given to change, and only a
        // data error now counts as damage.
        if (result == kZlibDataError) {
            reportDamaged(errors, archivePath, name);
            return -2;
        }
    }
    if (result == kZlibOk) return 0;
    // Any remaining failure other than a buffer error is reported as a lack of memory.
    errors.report(
        result == kZlibBufferError ? error_code::kExpandBufferTooSmall : error_code::kExpandNoMemory,
        {std::string(name)}, true);
    return -2;
}

int readPackEntry(platform::FileSystem& fs, ErrorReporter& errors, const SupportLibraries& libraries,
                  const PackArchive& archive, std::uint64_t entryInfoPosition, std::string_view name,
                  Bytes& out) {
    out.clear();
    auto pack = OpenPack::open(fs, archive);
    if (!pack) {
        errors.report(error_code::kPackOpen, {archive.path}, true);
        return -3;
    }
    std::uint8_t infoBytes[kPackEntryInfoSize];
    if (!pack->read(entryInfoPosition, infoBytes, sizeof infoBytes)) {
        reportDamaged(errors, archive.path, name);
        return -2;
    }
    // This always succeeds here, because the info block is exactly the 21 bytes just read.
    PackEntryInfo info = *parsePackEntryInfo(ByteSpan(infoBytes, sizeof infoBytes));
    if (info.method != kMethodStored && info.method != kMethodZlib) {
        errors.report(error_code::kPackOpen, {archive.path}, true);
        return -3;
    }
    // Sizes and offsets come from the file: they must describe bytes that are really there.
    bool inside = info.dataOffset <= pack->size() && info.storedSize <= pack->size() - info.dataOffset;
    // Zlib entries are bounded by deflate's best ratio: a stored size of 10 allows at most 11,344
    // unpacked bytes.
    bool consistent = info.method == kMethodStored ? info.storedSize == info.unpackedSize
                                                   : info.unpackedSize <= maxInflatedSize(info.storedSize);
    if (!inside || !consistent) {
        reportDamaged(errors, archive.path, name);
        return -2;
    }
    // The result size is a 32-bit signed value for the callers.
    if (info.unpackedSize > INT32_MAX || !allocationFits(info.unpackedSize, 1) ||
        !allocationFits(info.storedSize, 1)) {
        errors.report(error_code::kFileNoMemory, {std::string(name)}, true);
        return -3;
    }

    std::uint64_t recordStart = info.dataOffset + info.storedSize;
    // Captures the open pack by reference, so the reader is usable only during this call.
    RecordReader readRecord = [&](std::uint64_t offset, void* dest, std::size_t count) {
        return pack->read(recordStart + offset, dest, count);
    };
    try {
        out.resize(info.unpackedSize);
        if (info.method == kMethodStored) {
            if (!pack->read(info.dataOffset, out.data(), out.size()) ||
                verifyAndRepair(out, info.checksum, readRecord) == RepairResult::Damaged) {
                out.clear();
                reportDamaged(errors, archive.path, name);
                return -2;
            }
            return 0;
        }
        Bytes input(info.storedSize);
        if (!pack->read(info.dataOffset, input.data(), input.size())) {
            out.clear();
            reportDamaged(errors, archive.path, name);
            return -2;
        }
        if (decompressEntry(errors, libraries, input, out, info.checksum, readRecord, name, archive.path) !=
            0) {
            out.clear();
            return -2;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        out.clear();
        errors.report(error_code::kFileNoMemory, {std::string(name)}, true);
        return -3;
    }
}

}  // namespace qalen::data
