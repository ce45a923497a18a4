/*
 * Builds recovery records and uses them to restore pack entry data. A record stores a 16-bit CRC
 * for each 1024-byte block and one XOR parity block over all blocks. verifyAndRepair first
 * compares the MurmurHash2 checksum and reads the record only when it fails. It then recomputes
 * the parity of the data as it now is and applies the difference to each block whose CRC no longer
 * matches.
 */
#include "data/recovery_record.hpp"

#include <algorithm>
#include <vector>

#include "base/hash.hpp"

namespace qalen::data {
namespace {

std::uint64_t blockCountFor(std::uint64_t length) {
    // Rounds up: 2500 bytes take 3 blocks, and 0 bytes take none.
    return (length + kRecoveryBlockSize - 1) / kRecoveryBlockSize;
}

// Byte k of the parity: the XOR of byte k of every block that has one.
std::vector<std::uint8_t> parityOf(ByteSpan data) {
    std::vector<std::uint8_t> parity(kRecoveryBlockSize, 0);
    for (std::size_t i = 0; i < data.size(); ++i) parity[i % kRecoveryBlockSize] ^= data[i];
    return parity;
}

std::uint16_t blockCrc(ByteSpan data, std::uint64_t block) {
    std::size_t start = static_cast<std::size_t>(block * kRecoveryBlockSize);
    // The last block may be short: with 2500 bytes, block 2 starts at 2048 and covers 452 bytes.
    std::size_t length = std::min<std::size_t>(kRecoveryBlockSize, data.size() - start);
    return static_cast<std::uint16_t>(crc32(data.data() + start, length));
}

}  // namespace

std::uint64_t recoveryRecordSize(std::uint64_t storedLength) {
    // An 8-byte header, 2 bytes per block, then the parity. Example: 2500 stored bytes give 8 + 6
    // + 1024 = 1038 bytes, the size makeRecoveryRecord produces.
    return 8 + 2 * blockCountFor(storedLength) + kRecoveryBlockSize;
}

Bytes makeRecoveryRecord(ByteSpan stored) {
    ByteWriter w;
    std::uint64_t blocks = blockCountFor(stored.size());
    w.u32(kRecoveryBlockSize).u32(static_cast<std::uint32_t>(blocks));
    for (std::uint64_t b = 0; b < blocks; ++b) w.u16(blockCrc(stored, b));
    std::vector<std::uint8_t> parity = parityOf(stored);
    w.bytes(parity.data(), parity.size());
    return w.take();
}

Bytes makeEmptyRecoveryRecord() {
    // Four bytes holding parity length 0. verifyAndRepair finds no usable record in this and
    // returns Damaged whenever the checksum fails.
    return ByteWriter().u32(0).take();
}

RepairResult verifyAndRepair(std::span<std::uint8_t> data, std::uint32_t expectedChecksum,
                             const RecordReader& readRecord) {
    if (murmurHash2(data.data(), data.size()) == expectedChecksum) return RepairResult::Intact;

    std::uint8_t head[8];
    if (!readRecord(0, head, 4)) return RepairResult::Damaged;
    ByteReader headReader(head, 4);
    std::uint32_t parityLength = *headReader.u32();
    // The repair loops cover a whole block: a record with another parity length cannot be used.
    if (parityLength != kRecoveryBlockSize) return RepairResult::Damaged;
    if (!readRecord(4, head + 4, 4)) return RepairResult::Damaged;
    std::uint32_t blockCount = *ByteReader(head + 4, 4).u32();
    // A block count that does not match the data length means the record cannot describe this
    // data.
    if (blockCount != blockCountFor(data.size())) return RepairResult::Damaged;

    std::vector<std::uint8_t> crcBytes(std::size_t{blockCount} * 2);
    std::vector<std::uint8_t> parity(kRecoveryBlockSize);
    if (!readRecord(8, crcBytes.data(), crcBytes.size()) ||
        !readRecord(8 + crcBytes.size(), parity.data(), parity.size()))
        return RepairResult::Damaged;

    std::vector<std::uint8_t> recomputed = parityOf(data);
    ByteReader crcs(crcBytes);
    for (std::uint32_t b = 0; b < blockCount; ++b) {
        // The CRCs are read in order, one per block, so the reader stays in step whether or not a
        // block needs repair.
        if (blockCrc(data, b) == *crcs.u16()) continue;
        // Rebuild the block: where the parities differ, the byte is the stored parity XOR every other block's
        // byte.
        std::size_t start = std::size_t{b} * kRecoveryBlockSize;
        std::size_t length = std::min<std::size_t>(kRecoveryBlockSize, data.size() - start);
        // The difference between stored and recomputed parity is the XOR of all damage, and the
        // same difference is applied to every block whose CRC fails. With one damaged block this
        // restores it: a byte 0x41 read as 0x43 gives a difference of 0x02, and 0x43 ^ 0x02 =
        // 0x41.
        for (std::size_t k = 0; k < length; ++k)
            if (parity[k] != recomputed[k])
                data[start + k] ^= static_cast<std::uint8_t>(parity[k] ^ recomputed[k]);
    }
    // The changes to data stay in place even when the result is Damaged.
    return murmurHash2(data.data(), data.size()) == expectedChecksum ? RepairResult::Repaired
                                                                     : RepairResult::Damaged;
}

}  // namespace qalen::data
