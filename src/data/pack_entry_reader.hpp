// Reading one pack entry into memory: stored or zlib entries, with the checksum test and the one-block
// repair.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/error_report.hpp"
#include "data/pack_archive.hpp"
#include "data/recovery_record.hpp"
#include "data/support_libraries.hpp"

namespace qalen::data {

// Reads the entry whose method byte lies at `entryInfoPosition` in `archive` into `out` (already
// decompressed). Returns 0; -2 when the entry is damaged or cannot be expanded; -3 when the archive cannot be
// opened, the method is unknown or memory is short. Every failure is reported with `name`.
int readPackEntry(platform::FileSystem& fs, ErrorReporter& errors, const SupportLibraries& libraries,
                  const PackArchive& archive, std::uint64_t entryInfoPosition, std::string_view name,
                  Bytes& out);

// Expands a zlib entry into `out` (already sized to the entry's unpacked size). A corrupt stream is repaired
// once from the recovery record and expanded again. Returns 0, or -2 after a report.
int decompressEntry(ErrorReporter& errors, const SupportLibraries& libraries, std::span<std::uint8_t> input,
                    std::span<std::uint8_t> out, std::uint32_t checksum, const RecordReader& readRecord,
                    std::string_view name, std::string_view archivePath);

// The largest size a zlib stream of `storedSize` bytes can expand to (deflate's best ratio is 1032:1).
std::uint64_t maxInflatedSize(std::uint64_t storedSize);

}  // namespace qalen::data
