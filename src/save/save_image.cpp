/*
 * Builds, reads and merges save images. buildImage and mergeIntoImage both write the 16-byte
 * header and a zeroed 1024-entry table first. They then append records through appendRecord, which
 * fills an offsets array, and patchTable finally rewrites the count and the whole table in place,
 * so the table's room must exist before any record is appended. On the read side, readImageIndex
 * fills an ImageIndex that findRecord and listStoredRecords consult, and each offset is checked by
 * seeking to it, comparing its DNO field with the slot and letting viewRecordBody confirm the body
 * fits.
 */
#include "save/save_image.hpp"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace qalen::save {

namespace {

constexpr char kMagic[4] = {'Q', 'V', 'S', 'D'};

void writeImageHeader(ByteWriter& out, std::uint32_t recordCount) {
    // Magic, version, count and capacity take 4 bytes each, 16 in all (kImageHeaderSize); the
    // count is a placeholder that patchTable overwrites at byte 8.
    out.bytes(kMagic, sizeof kMagic).u32(kSaveVersion).u32(recordCount).u32(kRecordSlots);
}

// Appends one record (DNO and body) and notes its offset in the table.
void appendRecord(ByteWriter& out, std::array<std::uint32_t, kRecordSlots>& offsets, std::uint32_t dno,
                  ByteSpan body) {
    // The offset noted is that of the DNO field, taken before it is written; dno must be
    // 1..kRecordSlots, which every caller's loop keeps.
    offsets[dno - 1] = static_cast<std::uint32_t>(out.size());
    out.u32(dno).bytes(body);
}

void patchTable(ByteWriter& out, std::uint32_t recordCount,
                const std::array<std::uint32_t, kRecordSlots>& offsets) {
    // Byte 8 follows the 4-byte magic and the 4-byte version.
    out.patchU32(8, recordCount);
    // Entry i lies at 16 + 4 * i, so record 3's entry (i = 2) is at byte 24; slots never appended
    // keep the 0 the caller's zero-initialised array gave them.
    for (std::uint32_t i = 0; i < kRecordSlots; ++i) out.patchU32(kImageHeaderSize + 4 * i, offsets[i]);
}

}  // namespace

// Five fields of 1, 1, 2, 4 and 4 bytes make the 12-byte kRecordHeaderSize; readRecordHeader reads
// them back in the same order.
void writeRecordHeader(ByteWriter& out, const RecordHeader& header) {
    out.u8(header.kind)
        .u8(header.marker)
        .u16(header.variableIndex)
        .u32(header.storedSize)
        .u32(header.unpackedSize);
}

bool readRecordHeader(ByteReader& in, RecordHeader& header) {
    // The && chain stops at the first field the reader cannot supply, so false means the header
    // was cut short.
    return in.u8(header.kind) && in.u8(header.marker) && in.u16(header.variableIndex) &&
           in.u32(header.storedSize) && in.u32(header.unpackedSize);
}

std::optional<RecordView> viewRecordBody(ByteSpan body) {
    ByteReader in(body);
    RecordView view;
    if (!readRecordHeader(in, view.header)) return std::nullopt;
    // The header's storedSize is checked against the bytes left after the header; a size that runs
    // past the end gives nullopt.
    std::optional<ByteSpan> stored = in.bytes(view.header.storedSize);
    if (!stored) return std::nullopt;
    view.stored = *stored;
    // Anything after the stored bytes is dropped, so body.size() is exactly the record's length;
    // splitGroupMembers steps by it and the merge copies it.
    view.body = body.first(kRecordHeaderSize + view.header.storedSize);
    return view;
}

ImageStatus readImageIndex(ByteSpan image, ImageIndex& index) {
    ByteReader in(image);
    std::optional<ByteSpan> magic = in.bytes(sizeof kMagic);
    // An image shorter than 4 bytes and one with other magic both count as not save data.
    if (!magic || std::memcmp(magic->data(), kMagic, sizeof kMagic) != 0) return ImageStatus::NotSaveData;
    std::uint32_t version = 0, capacity = 0;
    // A missing version field is still NotSaveData, while a readable but different version is
    // Version.
    if (!in.u32(version)) return ImageStatus::NotSaveData;
    if (version != kSaveVersion) return ImageStatus::Version;
    // The capacity field is read only to step past it.
    if (!in.u32(index.recordCount) || !in.u32(capacity)) return ImageStatus::Damaged;
    // All 1024 entries must be present; an image that ends inside the table is Damaged.
    for (std::uint32_t& offset : index.offsets)
        if (!in.u32(offset)) return ImageStatus::Damaged;
    return ImageStatus::Ok;
}

RecordLookup findRecord(ByteSpan image, const ImageIndex& index, std::uint32_t dno, RecordView& record) {
    // A DNO outside 1..1024 is Missing, not Damaged.
    if (dno < 1 || dno > kRecordSlots) return RecordLookup::Missing;
    const std::uint32_t offset = index.offsets[dno - 1];
    if (offset == 0) return RecordLookup::Missing;
    ByteReader in(image);
    std::uint32_t storedDno = 0;
    // An offset below 4112 would point into the header or the table; seek fails past the end, and
    // a DNO field that names another slot makes the table a liar.
    if (offset < kFirstRecordOffset || !in.seek(offset) || !in.u32(storedDno) || storedDno != dno)
        return RecordLookup::Damaged;
    // The body starts right after the 4-byte DNO field.
    std::optional<RecordView> view = viewRecordBody(image.subspan(in.position()));
    if (!view) return RecordLookup::Damaged;
    record = *view;
    return RecordLookup::Found;
}

Bytes buildImage(const PendingBodies& pending, std::uint32_t lastDno) {
    ByteWriter out;
    // A count of 0 for now; patchTable sets the real one.
    writeImageHeader(out, 0);
    out.zeros(4 * kRecordSlots);
    std::array<std::uint32_t, kRecordSlots> offsets{};
    std::uint32_t count = 0;
    // lastDno is clamped to 1024; with lastDno 1022 pending records 1023 and 1024 are left out,
    // and lastDno 0 gives an image with an empty table and no records.
    for (std::uint32_t dno = 1; dno <= std::min(lastDno, kRecordSlots); ++dno) {
        if (pending[dno - 1].empty()) continue;
        appendRecord(out, offsets, dno, pending[dno - 1]);
        ++count;
    }
    patchTable(out, count, offsets);
    return out.take();
}

namespace {

// offset orders the records, and body covers the header and the stored bytes without the DNO
// field.
struct StoredRecord {
    std::uint32_t offset;
    std::uint32_t dno;
    ByteSpan body;
};

// The records the table lists, in the order they lie in the image, each checked.
MergeResult::Status listStoredRecords(ByteSpan image, const ImageIndex& index,
                                      std::vector<StoredRecord>& records, std::uint32_t& invalidDno) {
    for (std::uint32_t dno = 1; dno <= kRecordSlots; ++dno) {
        const std::uint32_t offset = index.offsets[dno - 1];
        if (offset == 0) continue;
        ByteReader in(image);
        std::uint32_t storedDno = 0;
        // Unlike findRecord, a DNO field that names another slot is reported separately, with the
        // value found left in invalidDno.
        if (offset < kFirstRecordOffset || !in.seek(offset) || !in.u32(storedDno))
            return MergeResult::Status::Damaged;
        if (storedDno != dno) {
            invalidDno = storedDno;
            return MergeResult::Status::InvalidDno;
        }
        std::optional<RecordView> view = viewRecordBody(image.subspan(in.position()));
        if (!view) return MergeResult::Status::Damaged;
        records.push_back({offset, dno, view->body});
    }
    // Sorting by offset lets a rebuild keep the order the records had on disk rather than DNO
    // order.
    std::sort(records.begin(), records.end(),
              [](const StoredRecord& a, const StoredRecord& b) { return a.offset < b.offset; });
    return MergeResult::Status::Ok;
}

}  // namespace

MergeResult mergeIntoImage(ByteSpan existing, const PendingBodies& pending) {
    MergeResult result;
    ImageIndex index;
    // Each ImageStatus maps to the MergeResult status of the same name.
    switch (readImageIndex(existing, index)) {
        case ImageStatus::Ok:
            break;
        case ImageStatus::NotSaveData:
            result.status = MergeResult::Status::NotSaveData;
            return result;
        case ImageStatus::Version:
            result.status = MergeResult::Status::Version;
            return result;
        case ImageStatus::Damaged:
            result.status = MergeResult::Status::Damaged;
            return result;
    }
    std::vector<StoredRecord> stored;
    // Any bad record ends the merge before an output byte is written.
    result.status = listStoredRecords(existing, index, stored, result.invalidDno);
    if (result.status != MergeResult::Status::Ok) return result;

    bool anyStored = false;
    // anyStored becomes true as soon as one pending record has the DNO of a stored one.
    for (const StoredRecord& r : stored) anyStored = anyStored || !pending[r.dno - 1].empty();

    ByteWriter out;
    std::array<std::uint32_t, kRecordSlots> offsets{};
    std::uint32_t count = 0;
    std::array<bool, kRecordSlots> written{};
    if (!anyStored) {
        // Append: the existing bytes stay exactly as they are.
        out.bytes(existing);
        // The old table and count are kept, so the appends below add new slots and extend the
        // count.
        offsets = index.offsets;
        count = index.recordCount;
    } else {
        // The copied header keeps magic, version and capacity; only the count is patched later.
        out.bytes(existing.first(kImageHeaderSize));
        out.zeros(4 * kRecordSlots);
        for (const StoredRecord& r : stored) {
            const Bytes& replacement = pending[r.dno - 1];
            // A pending body takes the stored record's place in offset order. Stored records 3 at
            // 4112 and 7 at 5000, with 7 and 9 pending, give 3, the new 7, then 9.
            appendRecord(out, offsets, r.dno, replacement.empty() ? r.body : ByteSpan(replacement));
            written[r.dno - 1] = true;
            ++count;
        }
    }
    // written marks DNOs already placed by the rebuild; on the append path it stays all false,
    // since no pending DNO is stored there.
    for (std::uint32_t dno = 1; dno <= kRecordSlots; ++dno) {
        if (pending[dno - 1].empty() || written[dno - 1]) continue;
        appendRecord(out, offsets, dno, pending[dno - 1]);
        ++count;
    }
    // The count and the whole table are written over the header and table bytes copied or zeroed
    // above.
    patchTable(out, count, offsets);
    result.image = out.take();
    return result;
}

}  // namespace qalen::save
