/*
 * Reads and writes the little-endian pack structures through ByteReader and ByteWriter.
 * parsePackTable decodes each entry's length code with a PackNameCodec to find where the name
 * ends. It keeps names as views into the table bytes, so that buffer must outlive the entries.
 * Entry info is read and written in the same 21-byte field order.
 */
#include "data/pack_format.hpp"

#include <algorithm>

namespace qalen::data {

bool hasPackMagic(ByteSpan start) {
    return start.size() >= kPackMagic.size() &&
           std::equal(kPackMagic.begin(), kPackMagic.end(), start.begin());
}

std::optional<PackHeader> parsePackHeader(ByteSpan start) {
    if (!hasPackMagic(start)) return std::nullopt;
    ByteReader r(start);
    PackHeader header;
    // Version and entry count are required; a 12-byte start still parses, with tableSize set to 0.
    if (!r.skip(4) || !r.u32(header.version) || !r.u32(header.entryCount)) return std::nullopt;
    if (!r.u32(header.tableSize)) header.tableSize = 0;
    return header;
}

PackNameCodec::PackNameCodec(const DataKeys& keys) : table_(keys.packLengthTable()), key_(keys.packNameKey) {
    // The table is a permutation (swaps of the identity), so every length has exactly one code.
    for (int i = 0; i < 256; ++i) codes_[table_[i]] = static_cast<std::uint8_t>(255 - i);
}

std::string PackNameCodec::decode(std::string_view stored) const {
    std::string plain;
    decodeAppend(stored, plain);
    return plain;
}

void PackNameCodec::decodeAppend(std::string_view stored, std::string& out) const {
    // ~c XOR K undoes encode's NOT(p XOR K), since ~c gives back p XOR K.
    for (char c : stored) out.push_back(static_cast<char>(~static_cast<std::uint8_t>(c) ^ key_));
}

std::string PackNameCodec::encode(std::string_view plain) const {
    std::string stored(plain);
    for (char& c : stored) c = static_cast<char>(~(static_cast<std::uint8_t>(c) ^ key_));
    return stored;
}

std::optional<std::vector<PackTableEntry>> parsePackTable(ByteSpan table, std::uint32_t entryCount,
                                                          const PackNameCodec& codec) {
    // Each entry takes at least kPackEntryFixedSize bytes: a count the table cannot hold is refused before
    // any allocation.
    if (entryCount > table.size() / kPackEntryFixedSize) return std::nullopt;
    std::vector<PackTableEntry> entries;
    entries.reserve(entryCount);
    ByteReader r(table);
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        PackTableEntry entry;
        std::uint8_t code = 0;
        if (!r.u32(entry.nameHash)) return std::nullopt;
        // The table starts at kPackHeaderSize in the pack, so this is the code's absolute position
        // in the pack.
        entry.lengthCodePosition = static_cast<std::uint32_t>(kPackHeaderSize + r.position());
        if (!r.u8(code)) return std::nullopt;
        std::size_t length = codec.lengthFromCode(code);
        // Covers the name, the type byte and the info block, so the unchecked reads below cannot
        // run past the table.
        if (!r.has(length + 1 + kPackEntryInfoSize)) return std::nullopt;
        entry.storedName =
            std::string_view(reinterpret_cast<const char*>(table.data() + r.position()), length);
        r.skip(length);
        r.u8(entry.fileType);
        r.skip(kPackEntryInfoSize);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<PackEntryInfo> parsePackEntryInfo(ByteSpan bytes) {
    ByteReader r(bytes);
    PackEntryInfo info;
    if (r.u8(info.method) && r.u32(info.unpackedSize) && r.u32(info.storedSize) && r.u64(info.dataOffset) &&
        r.u32(info.checksum))
        return info;
    return std::nullopt;
}

void writePackEntryInfo(ByteWriter& out, const PackEntryInfo& info) {
    out.u8(info.method).u32(info.unpackedSize).u32(info.storedSize).u64(info.dataOffset).u32(info.checksum);
}

}  // namespace qalen::data
