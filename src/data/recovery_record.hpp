// The recovery record behind every pack entry's stored bytes, and the repair of one damaged 1024-byte block.
//
// Record: u32 parity length (0: no recovery data, the record ends here; otherwise 1024), u32 block count, the
// low 16 bits of each block's CRC-32, then the parity block, whose byte k is the XOR of byte k of every block
// (bytes past the end of a short last block count as absent).
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "base/byte_reader.hpp"

namespace qalen::data {

inline constexpr std::uint32_t kRecoveryBlockSize = 1024;

// The record for `stored` (with parity), or the 4-byte record that says there is none.
Bytes makeRecoveryRecord(ByteSpan stored);
Bytes makeEmptyRecoveryRecord();
// Bytes a record with parity takes for stored bytes of this length.
std::uint64_t recoveryRecordSize(std::uint64_t storedLength);

enum class RepairResult { Intact = 0, Repaired = 1, Damaged = -1 };

// Reads `count` bytes of the record at `offset` from its start; false when they are not there.
using RecordReader = std::function<bool(std::uint64_t offset, void* out, std::size_t count)>;

// Checks `data` against its checksum (MurmurHash2) and, when it does not match, rebuilds one damaged block in
// place from the record. The record is read only when the checksum does not match.
RepairResult verifyAndRepair(std::span<std::uint8_t> data, std::uint32_t expectedChecksum,
                             const RecordReader& readRecord);

}  // namespace qalen::data
