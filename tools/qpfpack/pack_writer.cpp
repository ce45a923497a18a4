/*
 * Builds a whole pack in memory in two passes. The first pass turns each file into its stored
 * bytes (raw or zlib) and its recovery record, and sums the table size. The second pass writes the
 * header, then one table entry per file with data offsets computed from that sum, then every
 * file's stored bytes and record in input order. A forged field in PackFileInput or PackOptions
 * changes only the value written, while EntryLayout records where the parts really landed. The
 * first file that fails stops the build with only `error` set.
 */
#include "qpfpack/pack_writer.hpp"

#include "base/hash.hpp"
#include "data/file_type.hpp"
#include "data/recovery_record.hpp"

namespace qalen::tools::qpfpack {

BuiltPack buildPack(const std::vector<PackFileInput>& files, const data::PackNameCodec& codec,
                    const data::SupportLibraries& libraries, const PackOptions& options,
                    const std::function<void(std::uint64_t bytesDone)>& progress) {
    BuiltPack out;
    // Results of the first pass for one file, kept so the second pass can write offsets before the
    // data itself.
    struct Prepared {
        Bytes stored;
        Bytes record;
        std::uint8_t method = 0;
    };
    std::vector<Prepared> prepared(files.size());
    std::uint64_t tableSize = 0;
    std::uint64_t bytesDone = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const PackFileInput& f = files[i];
        // The length has to fit the single byte that is passed to codeForLength below.
        if (f.name.size() > 255) {
            out.error = "name longer than 255 bytes: " + f.name;
            return out;
        }
        Prepared& p = prepared[i];
        p.method = data::kMethodStored;
        // Stored is the default. Zlib replaces it when forced, or under Auto only when strictly
        // smaller: 100 bytes that compress to 100 stay stored.
        p.stored = f.data;
        if (f.method != Method::Stored) {
            Bytes packed;
            // Compression also runs under Auto, and a deflate failure aborts the whole build even
            // then.
            if (data::zlibDeflate(libraries, f.data, options.level, packed) != data::kZlibOk) {
                out.error = "cannot compress " + f.name;
                return out;
            }
            if (f.method == Method::Zlib || packed.size() < f.data.size()) {
                p.method = data::kMethodZlib;
                p.stored = std::move(packed);
            }
        }
        // Applied after compression, so the checksum and the computed record below follow the
        // forged bytes; unpackedSize still comes from f.data.
        if (f.storedBytes) p.stored = *f.storedBytes;
        // An explicit record wins, then one computed over the stored bytes, and otherwise an empty
        // record.
        p.record = f.recoveryRecord ? *f.recoveryRecord
                   : f.recovery     ? data::makeRecoveryRecord(p.stored)
                                    : data::makeEmptyRecoveryRecord();
        // Sized from the raw name length, so the data offsets are right only while codec.encode
        // returns as many bytes as the name has.
        tableSize += data::kPackEntryFixedSize + f.name.size();
        bytesDone += f.data.size();
        // The count passed on is cumulative input (unpacked) bytes, not the bytes that get
        // written.
        if (progress) progress(bytesDone);
    }

    ByteWriter w;
    w.bytes(options.magic.data(), options.magic.size());
    w.u32(options.version);
    // Forged count and table size change only these header words; the data positions below still
    // use the true tableSize.
    w.u32(options.entryCount.value_or(static_cast<std::uint32_t>(files.size())));
    w.u32(options.tableSize.value_or(static_cast<std::uint32_t>(tableSize)));
    // kPackHeaderSize, used for the data position below, has to equal these 4 magic bytes, three
    // words and 16 zero bytes.
    w.zeros(16);

    // The first file's data starts right after the last table entry.
    std::uint64_t dataPosition = data::kPackHeaderSize + tableSize;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const PackFileInput& f = files[i];
        const Prepared& p = prepared[i];
        EntryLayout layout;
        layout.tableEntryOffset = w.size();
        layout.dataOffset = dataPosition;
        layout.storedSize = p.stored.size();
        layout.recordOffset = dataPosition + p.stored.size();
        layout.method = p.method;
        w.u32(f.nameHash.value_or(murmurHash2(f.name)));
        w.u8(f.lengthCode.value_or(codec.codeForLength(static_cast<std::uint8_t>(f.name.size()))));
        w.text(codec.encode(f.name));
        w.u8(f.fileType.value_or(static_cast<std::uint8_t>(data::fileTypeFromExtension(f.name))));
        // Position of the method byte, the same point readPackListing reports as infoPosition.
        layout.infoOffset = w.size();
        data::PackEntryInfo info;
        info.method = f.methodByte.value_or(p.method);
        info.unpackedSize = f.unpackedSize.value_or(static_cast<std::uint32_t>(f.data.size()));
        info.storedSize = f.storedSize.value_or(static_cast<std::uint32_t>(p.stored.size()));
        // A forged offset goes only into the info block; the layout keeps the real position.
        info.dataOffset = f.dataOffset.value_or(dataPosition);
        info.checksum = f.checksum.value_or(murmurHash2(p.stored.data(), p.stored.size()));
        data::writePackEntryInfo(w, info);
        out.entries.push_back(layout);
        // Each file takes its stored bytes followed directly by its record, so both sizes move the
        // next offset.
        dataPosition += p.stored.size() + p.record.size();
    }
    // Written in the same order the offsets were handed out above.
    for (const Prepared& p : prepared) w.bytes(p.stored).bytes(p.record);
    out.bytes = w.take();
    return out;
}

}  // namespace qalen::tools::qpfpack
