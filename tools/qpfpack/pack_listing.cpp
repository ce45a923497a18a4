/*
 * Opens a pack and reads its fixed header and entry table into a PackListing, decoding each
 * entry's name and info block. The checks run in a fixed order: open, magic, minimum version,
 * table size against the file, table read, table parse. The first one that fails returns at once
 * with a message in `error`, and the listing keeps whatever fields were filled before it. Entries
 * are built only after every check has passed.
 */
#include "qpfpack/pack_listing.hpp"

#include <array>
#include <cstdint>

namespace qalen::tools::qpfpack {

PackListing readPackListing(platform::FileSystem& fs, const data::PackArchive& archive,
                            const data::PackNameCodec& codec) {
    PackListing listing;
    auto pack = data::OpenPack::open(fs, archive);
    if (!pack) {
        listing.error = "cannot open the pack";
        return listing;
    }
    // Set before any header check, so a listing that ends in an error still reports the file size.
    listing.packSize = pack->size();
    std::array<std::uint8_t, data::kPackHeaderSize> head{};
    if (!pack->read(0, head.data(), head.size()) || !data::hasPackMagic(head)) {
        listing.error = "not a pack (no QPF header)";
        return listing;
    }
    // The dereference relies on hasPackMagic having accepted these same header bytes.
    listing.header = *data::parsePackHeader(head);
    if (listing.header.version < data::kPackMinimumVersion) {
        listing.error = "pack version " + std::to_string(listing.header.version) + " is older than 234";
        return listing;
    }
    // Written as a subtraction, so a very large tableSize cannot wrap around when added to the
    // header size.
    if (listing.header.tableSize > pack->size() - data::kPackHeaderSize) {
        listing.error = "the entry table runs past the end of the file";
        return listing;
    }
    Bytes table(listing.header.tableSize);
    if (!pack->read(data::kPackHeaderSize, table.data(), table.size())) {
        listing.error = "cannot read the entry table";
        return listing;
    }
    auto entries = data::parsePackTable(table, listing.header.entryCount, codec);
    if (!entries) {
        listing.error =
            "the entry table does not hold its " + std::to_string(listing.header.entryCount) + " entries";
        return listing;
    }
    for (const data::PackTableEntry& e : *entries) {
        ListedEntry entry;
        entry.name = codec.decode(e.storedName);
        entry.nameHash = e.nameHash;
        entry.fileType = e.fileType;
        // The info block starts after the length-code byte, the stored name and one more byte (the
        // file type). For example, a length code at position 40 with a 10-byte stored name gives
        // 40 + 1 + 10 + 1 = 52, an absolute position in the pack.
        entry.infoPosition = std::uint64_t{e.lengthCodePosition} + 1 + e.storedName.size() + 1;
        // Turns the absolute position back into an offset inside `table`, which begins right after
        // the header.
        std::size_t inTable = static_cast<std::size_t>(entry.infoPosition - data::kPackHeaderSize);
        entry.info = *data::parsePackEntryInfo(ByteSpan(table).subspan(inTable, data::kPackEntryInfoSize));
        listing.entries.push_back(std::move(entry));
    }
    return listing;
}

}  // namespace qalen::tools::qpfpack
