// The layout shared by save files and memory rows (a "save image"), and the records it holds.
//
// An image starts with the magic "QVSD", the version 480, the number of records stored and the table
// capacity 1024, then an offset table of 1024 entries: entry d - 1 is the offset of record d's DNO field, 0
// when record d is absent. Records follow from offset 4112, each a u32 DNO and a body: a 12-byte header
// (kind, marker 1, variable index, stored size, unpacked size) and the stored bytes.
//
// Everything read here comes from a file a player (or anyone) may have damaged: every offset and size is
// checked against the bytes really present before it is used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/byte_reader.hpp"

namespace qalen::save {

inline constexpr std::uint32_t kSaveVersion = 480;
inline constexpr std::uint32_t kRecordSlots = 1024;
inline constexpr std::size_t kImageHeaderSize = 16;
inline constexpr std::size_t kFirstRecordOffset = kImageHeaderSize + 4 * kRecordSlots;  // 4112
inline constexpr std::size_t kRecordHeaderSize = 12;
// The record that bundles every memory row.
inline constexpr std::uint32_t kBundleDno = 1024;
// The highest record a memory row keeps.
inline constexpr std::uint32_t kLastRowDno = 1022;

enum class RecordKind : std::uint8_t { Variable = 0, Layer = 1, Group = 2 };

struct RecordHeader {
    std::uint8_t kind = 0;
    std::uint8_t marker = 1;
    std::uint16_t variableIndex = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t unpackedSize = 0;
};

void writeRecordHeader(ByteWriter& out, const RecordHeader& header);
bool readRecordHeader(ByteReader& in, RecordHeader& header);

// One record as the image stores it after its DNO: the header and a view of the stored bytes.
struct RecordView {
    RecordHeader header;
    ByteSpan stored;
    ByteSpan body;  // header and stored bytes together
};

// A body's header and stored bytes, checked to lie inside `body`; nullopt when they do not.
std::optional<RecordView> viewRecordBody(ByteSpan body);

enum class ImageStatus {
    Ok,
    NotSaveData,  // the magic is wrong, or the image is shorter than its header
    Version,      // another version
    Damaged,      // the offset table, a DNO field or a record lies
};

struct ImageIndex {
    std::uint32_t recordCount = 0;
    std::array<std::uint32_t, kRecordSlots> offsets{};  // entry d - 1: record d's DNO field, 0 when absent
};

// Checks the magic and the version and reads the offset table.
ImageStatus readImageIndex(ByteSpan image, ImageIndex& index);

enum class RecordLookup { Found, Missing, Damaged };

// Record `dno` (1..1024) of an image whose index was read: its offset must lie inside the image, the DNO
// field there must say `dno` and the record must end inside the image.
RecordLookup findRecord(ByteSpan image, const ImageIndex& index, std::uint32_t dno, RecordView& record);

// The records waiting to be written, by DNO: entry d - 1 holds record d's body, empty when none is pending.
using PendingBodies = std::array<Bytes, kRecordSlots>;

// A new image of the pending records 1..lastDno in ascending DNO order.
Bytes buildImage(const PendingBodies& pending, std::uint32_t lastDno = kRecordSlots);

struct MergeResult {
    enum class Status { Ok, NotSaveData, Version, InvalidDno, Damaged };
    Status status = Status::Ok;
    std::uint32_t invalidDno = 0;  // the DNO field that was wrong (InvalidDno)
    Bytes image;
};

// The image of an existing save with the pending records written into it. When none of them is stored yet
// they are appended behind the existing bytes, which stay as they were. Otherwise the image is rebuilt: the
// records its offset table lists are copied in the order they lie in the image, a pending record taking the
// place of a stored one of the same DNO, and the other pending records follow in ascending DNO order. The
// rebuild reads only the records the table lists, so bytes no record owns are left behind.
MergeResult mergeIntoImage(ByteSpan existing, const PendingBodies& pending);

}  // namespace qalen::save
