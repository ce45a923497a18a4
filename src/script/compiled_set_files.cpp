/*
 * Every reader walks its file field by field with one ByteReader. It stores whatever it could read
 * into out.file and adds a text line to out.problems for each problem found. headerComplete is set
 * once the fixed leading part is read, and complete once every announced record is read. Bytes
 * left at the end add a problem but leave complete true. The count field of a file record is
 * filled only when reading stops before the announced count. Problems that do not stop the reading
 * (a bad version, an out-of-range script number) are listed while reading goes on.
 */
#include "script/compiled_set_files.hpp"

#include <algorithm>
#include <cstring>

namespace qalen {
namespace {

// "FILE: RECORD i of count cut short".
std::string cutShort(const char* file, const char* record, std::uint32_t i, std::uint32_t count) {
    // The index is 0-based. For example, ("qvl.qbn", "label", 2, 5) gives "qvl.qbn: label 2 of 5
    // cut short".
    return std::string(file) + ": " + record + " " + std::to_string(i) + " of " + std::to_string(count) +
           " cut short";
}

// "FILE: N bytes after the WHAT".
std::string bytesAfter(const char* file, const ByteReader& r, const char* what) {
    // The count is whatever the reader has not yet consumed.
    return std::string(file) + ": " + std::to_string(r.remaining()) + " bytes after the " + what;
}

}  // namespace

bool operator==(const VariableDef& a, const VariableDef& b) {
    return a.scope == b.scope && a.varClass == b.varClass && a.owner == b.owner && a.number == b.number &&
           a.kind == b.kind && a.dims == b.dims && a.intInit == b.intInit &&
           std::memcmp(&a.doubleInit, &b.doubleInit, sizeof(double)) == 0 && a.textInit == b.textInit;
}

ScriptFileLayout readScriptFileLayout(ByteSpan file) {
    ScriptFileLayout out;
    ByteReader r(file);
    // The && chain stops at the first field the file lacks, leaving the later fields at their
    // defaults.
    out.headerComplete = readFileHeader(r, out.header) && r.u32(out.instructionCount);
    for (std::uint32_t& size : out.sizes) out.headerComplete = out.headerComplete && r.u32(size);
    out.headerComplete = out.headerComplete && r.u32(out.reserved28);
    if (!out.headerComplete) return out;
    // The sections are laid out back to back from the first byte after the header fields.
    std::size_t at = r.position();
    out.sectionsComplete = true;
    for (std::size_t s = 0; s < out.sizes.size(); ++s) {
        out.offsets[s] = at;
        // Each section is clamped to the bytes left, and `at` never passes file.size(), so the
        // subtraction cannot wrap. Example: a 100-byte file, a 32-byte header and sizes 50 and 50
        // give offsets 32 and 82, with 50 and 18 bytes present; any later sections start at 100
        // with 0 present.
        out.present[s] = std::min<std::size_t>(out.sizes[s], file.size() - at);
        out.sectionsComplete = out.sectionsComplete && out.present[s] == out.sizes[s];
        at += out.present[s];
    }
    // This is 0 whenever any section was cut short.
    out.bytesAfter = file.size() - at;
    return out;
}

FileReading<ConfigFile> readConfigFile(ByteSpan bytes) {
    FileReading<ConfigFile> out;
    ConfigFile& f = out.file;
    // The default title is dropped, so a file cut short before the title leaves an empty title
    // rather than the default.
    f.title.clear();
    ByteReader r(bytes);
    std::uint16_t length = 0;
    const bool ok = readFileHeader(r, f.header) && r.u64(f.reserved8) && r.i32(f.width) && r.i32(f.height) &&
                    r.u32(f.showAtFirstFrame) && r.bytes(f.imageOrder.data(), 8) &&
                    r.bytes(f.soundOrder.data(), 4) && r.u32(f.frameThread) && r.u32(f.development) &&
                    r.u32(f.sound) && r.u32(f.resizable) && r.u32(f.framed) && r.u32(f.reserved60) &&
                    r.u32(f.folderFirstDevelopment) && r.u32(f.folderFirstRelease) && r.u32(f.reserved72) &&
                    r.u16(length);
    if (!ok) {
        out.problems.push_back("qvcfg.qbn: cut short before the title");
        return out;
    }
    out.headerComplete = true;
    // Whatever part of the title is present is kept. Example: length 10 with 6 bytes left stores
    // those 6 bytes and records 10 in titleLength.
    const std::size_t have = std::min<std::size_t>(length, r.remaining());
    r.text(f.title, have);
    if (have != length) {
        out.problems.push_back("qvcfg.qbn: title length " + std::to_string(length) + " but only " +
                               std::to_string(have) + " bytes follow");
        f.titleLength = length;
        return out;
    }
    out.complete = true;
    if (!r.atEnd()) out.problems.push_back(bytesAfter("qvcfg.qbn", r, "title"));
    return out;
}

FileReading<SlotCountFile> readSlotCountFile(ByteSpan bytes) {
    FileReading<SlotCountFile> out;
    SlotCountFile& f = out.file;
    ByteReader r(bytes);
    if (!readFileHeader(r, f.header)) {
        out.problems.push_back("qvt.qbn: header cut short");
        return out;
    }
    out.headerComplete = true;
    // The version is checked even when the counts are cut short; a wrong version adds a problem
    // but does not clear complete.
    out.complete = r.u32(f.highestVariable) && r.u32(f.exposedCount);
    if (!out.complete) out.problems.push_back("qvt.qbn: cut short");
    if (f.header.version != kSlotCountVersion)
        out.problems.push_back("qvt.qbn: version " + std::to_string(f.header.version) + " is not 555");
    return out;
}

ScriptListReading readScriptListFile(ByteSpan bytes) {
    // That is 28 bytes, an entry with an empty name.
    constexpr std::size_t kMinEntrySize = 4 + 4 + 5 * 4;  // number, name length, five values
    ScriptListReading out;
    ScriptListFile& f = out.file;
    ByteReader r(bytes);
    std::uint32_t count = 0;
    if (!readFileHeader(r, f.header) || !r.u32(count)) {
        out.problems.push_back("qvt_list.qbn: header cut short");
        return out;
    }
    out.headerComplete = true;
    // Reserving only when the count could fit keeps a bogus count from allocating far more than
    // the file could hold. The loop still runs up to count and ends at the first short entry.
    out.countFits = count <= r.remaining() / kMinEntrySize;
    if (out.countFits) f.entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        ScriptListEntry e;
        std::uint32_t length = 0;
        bool ok = r.u32(e.number) && r.u32(length) && r.text(e.name, length);
        for (std::uint32_t& v : e.values) ok = ok && r.u32(v);
        if (!ok) {
            out.problems.push_back(cutShort("qvt_list.qbn", "entry", i, count));
            f.count = count;
            return out;
        }
        // An out-of-range number only adds a problem; the entry is still kept and reading goes on.
        if (e.number >= count)
            out.problems.push_back("qvt_list.qbn: entry " + std::to_string(i) + " has script number " +
                                   std::to_string(e.number) + ", not below the count " +
                                   std::to_string(count));
        f.entries.push_back(std::move(e));
    }
    out.complete = true;
    if (!r.atEnd()) out.problems.push_back(bytesAfter("qvt_list.qbn", r, "entries"));
    return out;
}

FileReading<VariableFile> readVariableFile(ByteSpan bytes) {
    FileReading<VariableFile> out;
    VariableFile& f = out.file;
    ByteReader r(bytes);
    std::uint16_t count = 0;
    if (!readFileHeader(r, f.header) || !r.u16(count)) {
        out.problems.push_back("qvv.qbn: header cut short");
        return out;
    }
    out.headerComplete = true;
    // The 32-bit index can reach every value of the 16-bit count without wrapping.
    for (std::uint32_t i = 0; i < count; ++i) {
        VariableDef d;
        std::uint8_t dimCount = 0;
        bool ok = r.u8(d.scope) && r.u8(d.varClass) && r.u16(d.owner) && r.u16(d.number) && r.u8(d.kind) &&
                  r.u8(dimCount);
        for (int k = 0; ok && k < dimCount; ++k) {
            std::uint32_t dim = 0;
            ok = r.u32(dim);
            d.dims.push_back(dim);
        }
        // The kind decides which single initial value follows; the other two keep their defaults.
        if (ok && d.kind == 1) ok = r.i64(d.intInit);
        if (ok && d.kind == 2) ok = r.f64(d.doubleInit);
        if (ok && d.kind == 3) {
            std::uint16_t length = 0;
            // A 16-bit length is read first, then that many bytes; either read failing makes the
            // definition cut short.
            auto text = r.u16(length) ? r.bytes(length) : std::nullopt;
            ok = text.has_value();
            if (ok) d.textInit.assign(text->begin(), text->end());
        }
        if (!ok) {
            out.problems.push_back(cutShort("qvv.qbn", "definition", i, count));
            f.count = count;
            return out;
        }
        // A definition of unknown kind has no initial value read.
        if (d.kind < 1 || d.kind > 3) {
            // Without a known kind the size of the initial value is unknown, so nothing after it can be read.
            out.problems.push_back("qvv.qbn: definition " + std::to_string(i) + " has value kind " +
                                   std::to_string(d.kind) + "; the rest of the file cannot be read");
            f.defs.push_back(std::move(d));
            f.count = count;
            return out;
        }
        f.defs.push_back(std::move(d));
    }
    out.complete = true;
    if (!r.atEnd()) out.problems.push_back(bytesAfter("qvv.qbn", r, "definitions"));
    return out;
}

FileReading<LabelFile> readLabelFile(ByteSpan bytes) {
    // That is 13 bytes, a record with an empty name.
    constexpr std::size_t kMinRecordSize = 1 + 4 + 4 + 2 + 1 + 1;  // empty name
    FileReading<LabelFile> out;
    LabelFile& f = out.file;
    ByteReader r(bytes);
    std::uint32_t count = 0;
    bool ok = readFileHeader(r, f.header) && r.u32(count);
    for (std::uint32_t& b : f.buckets) ok = ok && r.u32(b);
    if (!ok) {
        out.problems.push_back("qvl.qbn: header or bucket table cut short");
        return out;
    }
    out.headerComplete = true;
    // Unlike the script list, whether the count fits is not reported, only used to decide the
    // reservation.
    if (count <= r.remaining() / kMinRecordSize) f.labels.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        LabelRecord l;
        std::uint8_t length = 0;
        if (!(r.u8(length) && r.text(l.name, length) && r.u32(l.hash) && r.u32(l.instruction) &&
              r.u16(l.script) && r.u8(l.ifDepth) && r.u8(l.loopDepth))) {
            out.problems.push_back(cutShort("qvl.qbn", "label", i, count));
            f.count = count;
            return out;
        }
        f.labels.push_back(std::move(l));
    }
    out.complete = true;
    if (!r.atEnd()) out.problems.push_back(bytesAfter("qvl.qbn", r, "labels"));
    return out;
}

}  // namespace qalen
