/*
 * Packs payloads into record bodies and unpacks them, calling the compressors through the
 * SupportLibraries table. The variable and layer packers reserve the library's worst case behind a
 * 12-byte gap and compress into it; finishBody then trims to the bytes produced and writes the
 * header into the gap. Group and bundle bodies are assembled in a ByteWriter instead. The
 * unpackers take stored bytes and sizes from a RecordView and refuse sizes above kMaxAllocation
 * before allocating.
 */
#include "save/save_records.hpp"

#include <limits>

namespace qalen::save {

namespace {

constexpr int kLayerLevel = 9;
constexpr int kRowLevel = 1;

bool fitsRecord(std::uint64_t size) {
    // The u32 bound leaves room for the 12-byte header, so the header plus size still fits a u32
    // field.
    return size <= std::numeric_limits<std::uint32_t>::max() - kRecordHeaderSize && size <= kMaxAllocation;
}

// Writes the header in front of `stored` bytes already in place behind it.
void finishBody(Bytes& body, RecordKind kind, std::uint16_t variableIndex, std::size_t storedSize,
                std::size_t unpackedSize) {
    // This shrinks the body from the worst-case room to the header plus the bytes actually
    // produced.
    body.resize(kRecordHeaderSize + storedSize);
    ByteWriter header;
    writeRecordHeader(
        header, {static_cast<std::uint8_t>(kind), 1, variableIndex, static_cast<std::uint32_t>(storedSize),
                 static_cast<std::uint32_t>(unpackedSize)});
    // This overwrites the 12 zeroed bytes in front of the stored data.
    std::copy(header.buffer().begin(), header.buffer().end(), body.begin());
}

}  // namespace

PackStatus packVariableRecord(const data::SupportLibraries& libraries, ByteSpan payload,
                              std::uint16_t variableIndex, Bytes& body) {
    // A missing library function counts as a compression failure, not as out of memory.
    if (!libraries.snappyCompressedLength || !libraries.snappyCompress) return PackStatus::CompressionFailed;
    const std::size_t room = libraries.snappyCompressedLength(payload.size());
    if (!fitsRecord(room) || !fitsRecord(payload.size())) return PackStatus::OutOfMemory;
    body.assign(kRecordHeaderSize + room, 0);
    // written goes in as the room available and comes back as the compressed length.
    std::size_t written = room;
    if (libraries.snappyCompress(payload.data(), payload.size(), body.data() + kRecordHeaderSize, written) !=
        data::kSnappyOk)
        return PackStatus::CompressionFailed;
    finishBody(body, RecordKind::Variable, variableIndex, written, payload.size());
    return PackStatus::Ok;
}

PackStatus packLayerRecord(const data::SupportLibraries& libraries, ByteSpan payload, Bytes& body) {
    if (!libraries.zlibCompressBound || !libraries.zlibCompress) return PackStatus::CompressionFailed;
    const std::size_t room = libraries.zlibCompressBound(payload.size());
    if (!fitsRecord(room) || !fitsRecord(payload.size())) return PackStatus::OutOfMemory;
    body.assign(kRecordHeaderSize + room, 0);
    std::size_t written = room;
    // zlib's call takes the destination first, unlike the Snappy call.
    if (libraries.zlibCompress(body.data() + kRecordHeaderSize, written, payload.data(), payload.size(),
                               kLayerLevel) != data::kZlibOk)
        return PackStatus::CompressionFailed;
    finishBody(body, RecordKind::Layer, 0, written, payload.size());
    return PackStatus::Ok;
}

Bytes packGroupRecord(const std::vector<GroupMember>& members) {
    // The sums are 64-bit so that many members cannot wrap them before the casts.
    std::uint64_t stored = 0, unpacked = 0;
    for (const GroupMember& m : members) {
        stored += m.body.size();
        // Each member adds its payload and a 12-byte header: payloads of 100 and 50 give 174.
        unpacked += std::uint64_t{m.payloadSize} + kRecordHeaderSize;
    }
    ByteWriter w;
    writeRecordHeader(w, {static_cast<std::uint8_t>(RecordKind::Group), 1, 0,
                          static_cast<std::uint32_t>(stored), static_cast<std::uint32_t>(unpacked)});
    // Members are joined with no separator; splitGroupMembers finds each boundary from the
    // member's own header.
    for (const GroupMember& m : members) w.bytes(m.body);
    return w.take();
}

PackStatus packBundleRecord(const data::SupportLibraries& libraries, const MemoryRows& rows, Bytes& body) {
    ByteWriter rowsOut;
    std::uint64_t unpacked = 0;
    for (const Bytes& row : rows) {
        // Every row, empty or not, adds 8 bytes for its two size fields, so 500 empty rows give
        // 4000 unpacked bytes and 4000 stored zero bytes.
        unpacked += row.size() + 8;
        if (row.empty()) {
            rowsOut.u32(0).u32(0);
            continue;
        }
        Bytes compressed;
        if (data::zlibDeflate(libraries, row, kRowLevel, compressed) != data::kZlibOk)
            return PackStatus::CompressionFailed;
        rowsOut.u32(static_cast<std::uint32_t>(row.size()))
            .u32(static_cast<std::uint32_t>(compressed.size()));
        rowsOut.bytes(compressed);
    }
    // The sizes are checked only after every row has been compressed.
    if (!fitsRecord(rowsOut.size()) || !fitsRecord(unpacked)) return PackStatus::OutOfMemory;
    ByteWriter w;
    // The bundle's header carries kind Variable.
    writeRecordHeader(w, {static_cast<std::uint8_t>(RecordKind::Variable), 1, 0,
                          static_cast<std::uint32_t>(rowsOut.size()), static_cast<std::uint32_t>(unpacked)});
    w.bytes(rowsOut.buffer());
    body = w.take();
    return PackStatus::Ok;
}

UnpackStatus unpackSnappy(const data::SupportLibraries& libraries, ByteSpan stored,
                          std::uint32_t unpackedSize, Bytes& payload) {
    // This is checked before any allocation; the stream's own length may be smaller than the
    // header says, never larger.
    if (unpackedSize > kMaxAllocation) return UnpackStatus::OutOfMemory;
    if (!libraries.snappyUncompressedLength || !libraries.snappyUncompress) return UnpackStatus::Failed;
    std::size_t length = 0;
    if (libraries.snappyUncompressedLength(stored.data(), stored.size(), length) != data::kSnappyOk ||
        length > unpackedSize)
        return UnpackStatus::Failed;
    payload.assign(length, 0);
    std::size_t produced = length;
    // The output must be exactly the length the stream announced.
    if (libraries.snappyUncompress(stored.data(), stored.size(), payload.data(), produced) !=
            data::kSnappyOk ||
        produced != length)
        return UnpackStatus::Failed;
    return UnpackStatus::Ok;
}

UnpackStatus unpackZlib(const data::SupportLibraries& libraries, ByteSpan stored, std::uint32_t unpackedSize,
                        Bytes& payload) {
    if (unpackedSize > kMaxAllocation) return UnpackStatus::OutOfMemory;
    // The buffer has the header's size; the resize below trims it to what zlibInflate produced.
    payload.assign(unpackedSize, 0);
    std::size_t produced = 0;
    if (data::zlibInflate(libraries, stored, payload.data(), payload.size(), produced) != data::kZlibOk)
        return UnpackStatus::Failed;
    payload.resize(produced);
    return UnpackStatus::Ok;
}

bool splitGroupMembers(ByteSpan stored, std::vector<RecordView>& members) {
    std::size_t at = 0;
    // Members must tile the stored bytes exactly; empty stored bytes give no members and true.
    while (at < stored.size()) {
        std::optional<RecordView> member = viewRecordBody(stored.subspan(at));
        if (!member) return false;
        members.push_back(*member);
        // Each step is 12 plus the member's stored size.
        at += member->body.size();
    }
    return true;
}

UnpackStatus unpackBundle(const data::SupportLibraries& libraries, ByteSpan stored, MemoryRows& rows) {
    ByteReader in(stored);
    for (Bytes& row : rows) {
        std::uint32_t rowSize = 0, compressedSize = 0;
        if (!in.u32(rowSize) || !in.u32(compressedSize)) return UnpackStatus::Failed;
        // A row size of 0 marks an empty row: its compressed size is ignored and no stream
        // follows.
        if (rowSize == 0) {
            row.clear();
            continue;
        }
        std::optional<ByteSpan> compressed = in.bytes(compressedSize);
        if (!compressed) return UnpackStatus::Failed;
        if (rowSize > kMaxAllocation) return UnpackStatus::OutOfMemory;
        row.assign(rowSize, 0);
        std::size_t produced = 0;
        // The row must decompress to exactly its stated size.
        if (data::zlibInflate(libraries, *compressed, row.data(), row.size(), produced) != data::kZlibOk ||
            produced != rowSize)
            return UnpackStatus::Failed;
    }
    return UnpackStatus::Ok;
}

}  // namespace qalen::save
