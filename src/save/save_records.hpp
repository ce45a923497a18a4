// Record bodies (header and stored bytes) made from payloads and turned back into payloads: variables through
// Snappy, layers through zlib at level 9, groups as a run of variable bodies, and the bundle of every memory
// row (each row through zlib at level 1). Unpacking checks every size against what the library really
// produced.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/byte_reader.hpp"
#include "data/support_libraries.hpp"
#include "save/save_image.hpp"

namespace qalen::save {

inline constexpr std::size_t kMemoryRowCount = 500;
using MemoryRows = std::array<Bytes, kMemoryRowCount>;

enum class PackStatus {
    Ok,
    OutOfMemory,        // the compressor's worst case does not fit an allocation
    CompressionFailed,  // the library refused (zlib's -4 among them)
};

PackStatus packVariableRecord(const data::SupportLibraries& libraries, ByteSpan payload,
                              std::uint16_t variableIndex, Bytes& body);
PackStatus packLayerRecord(const data::SupportLibraries& libraries, ByteSpan payload, Bytes& body);

// A group record of member bodies made by packVariableRecord, with the payload size of each.
struct GroupMember {
    Bytes body;
    std::uint32_t payloadSize = 0;
};
Bytes packGroupRecord(const std::vector<GroupMember>& members);

// The bundle record: for each row its size, its compressed size and (when not empty) its zlib stream.
PackStatus packBundleRecord(const data::SupportLibraries& libraries, const MemoryRows& rows, Bytes& body);

enum class UnpackStatus {
    Ok,
    OutOfMemory,  // the stated size is beyond any allocation
    Failed,       // the library refused the data, or produced another size than the record says
};

// The payload of a variable record (kind 0): at most the header's unpacked size.
UnpackStatus unpackSnappy(const data::SupportLibraries& libraries, ByteSpan stored,
                          std::uint32_t unpackedSize, Bytes& payload);
// The payload of a layer record (kind 1): at most the header's unpacked size.
UnpackStatus unpackZlib(const data::SupportLibraries& libraries, ByteSpan stored, std::uint32_t unpackedSize,
                        Bytes& payload);

// The member bodies of a group record's stored bytes; false when one overruns the record.
bool splitGroupMembers(ByteSpan stored, std::vector<RecordView>& members);

// The rows a bundle record's stored bytes hold, every one decompressed to exactly its stated size.
UnpackStatus unpackBundle(const data::SupportLibraries& libraries, ByteSpan stored, MemoryRows& rows);

}  // namespace qalen::save
