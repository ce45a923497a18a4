/*
 * Converts between the structured game set and the byte files of a game folder. Encoders serialize
 * each file type through ByteWriter, and encodeGameSet puts them all into one map keyed by file
 * name, scrambling script sections with the key. Decoders hand off to the file readers and gather
 * their problems into one list. decodeScript reads script files itself: it descrambles each
 * section, reports each mismatch between the header and the contents, and keeps header values it
 * cannot derive again as overrides. Counts held as optionals in the file structs work the same
 * way, falling back to the real sizes when unset.
 */
#include "qvasm/game_set.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qalen::qvasm {
namespace {

// Packs up to four characters with the first in the low byte, stopping early at a zero character.
std::uint32_t fourcc(const char* text) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4 && text[i]; ++i)
        v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[i])) << (8 * i);
    return v;
}

}  // namespace

std::string scriptFileName(std::uint32_t number) {
    char name[32];
    // Script numbers get five digits with leading zeros: script 42 becomes qvbin\qvt00042.qbn, and
    // numbers above 99999 take more digits.
    std::snprintf(name, sizeof name, "qvbin\\qvt%05u.qbn", number);
    return name;
}

FileHeader defaultHeader(const std::string& fileKey) {
    // Any key not listed here gets the "QVTS" tag, and every header gets kSlotCountVersion as its
    // version.
    const char* tag = fileKey == "qve"        ? "QVE "
                      : fileKey == "qvc"      ? "QVC "
                      : fileKey == "qvt"      ? "QVT "
                      : fileKey == "qvt_list" ? "QVTL"
                      : fileKey == "qvv"      ? "QVV "
                      : fileKey == "qvl"      ? "QVL "
                      : fileKey == "qvcfg"    ? "QVCF"
                                              : "QVTS";
    return {fourcc(tag), kSlotCountVersion};
}

std::array<std::uint32_t, 256> canonicalBuckets(const std::vector<LabelRecord>& labels) {
    std::array<std::uint32_t, 256> buckets;
    // A bucket with no label points one past the end of the list (labels.size()).
    buckets.fill(static_cast<std::uint32_t>(labels.size()));
    // Walking backwards leaves each bucket at the first label with that top byte, assuming the
    // labels are sorted by top byte. Top bytes 0x01, 0x01, 0x7F set bucket 1 to 0 and bucket 0x7F
    // to 2.
    for (std::size_t i = labels.size(); i-- > 0;)
        buckets[labels[i].hash >> 24] = static_cast<std::uint32_t>(i);
    // Bucket 0 is set to 0 whatever the labels hold.
    buckets[0] = 0;
    return buckets;
}

void sortLabels(LabelFile& file) {
    // The sort is stable and compares only the top byte, so labels in the same bucket keep their
    // relative order.
    std::stable_sort(file.labels.begin(), file.labels.end(), [](const LabelRecord& a, const LabelRecord& b) {
        return (a.hash >> 24) < (b.hash >> 24);
    });
    file.buckets = canonicalBuckets(file.labels);
}

// ---- encoding ----

Bytes encodeConfig(const ConfigFile& f) {
    ByteWriter w;
    w.u32(f.header.tag).u32(f.header.version).u64(f.reserved8);
    w.i32(f.width).i32(f.height).u32(f.showAtFirstFrame);
    w.bytes(f.imageOrder.data(), f.imageOrder.size()).bytes(f.soundOrder.data(), f.soundOrder.size());
    w.u32(f.frameThread).u32(f.development).u32(f.sound).u32(f.resizable).u32(f.framed).u32(f.reserved60);
    w.u32(f.folderFirstDevelopment).u32(f.folderFirstRelease).u32(f.reserved72);
    // The title length may come from an override and then differ from the number of title bytes
    // written.
    w.u16(f.titleLength.value_or(static_cast<std::uint16_t>(f.title.size()))).text(f.title);
    return w.take();
}

Bytes encodeErrorTexts(const ErrorTextFile& f) {
    ByteWriter w;
    w.u32(f.header.tag)
        .u32(f.header.version)
        .u32(f.count.value_or(static_cast<std::uint32_t>(f.texts.size())));
    w.u32(f.reserved12);
    // Each entry is a code word followed by its text written with cstring; reserved12 sits between
    // the count and the first entry.
    for (const auto& [code, text] : f.texts) w.u32(code).cstring(text);
    return w.take();
}

Bytes encodeSlotCount(const SlotCountFile& f) {
    ByteWriter w;
    w.u32(f.header.tag).u32(f.header.version).u32(f.highestVariable).u32(f.exposedCount);
    return w.take();
}

Bytes encodeScriptList(const ScriptListFile& f) {
    ByteWriter w;
    w.u32(f.header.tag)
        .u32(f.header.version)
        .u32(f.count.value_or(static_cast<std::uint32_t>(f.entries.size())));
    for (const ScriptListEntry& e : f.entries) {
        // Each entry is number, name length, name bytes, then every value word. The values carry
        // no count of their own.
        w.u32(e.number).u32(static_cast<std::uint32_t>(e.name.size())).text(e.name);
        for (std::uint32_t v : e.values) w.u32(v);
    }
    return w.take();
}

Bytes encodeVariables(const VariableFile& f) {
    ByteWriter w;
    w.u32(f.header.tag)
        .u32(f.header.version)
        .u16(f.count.value_or(static_cast<std::uint16_t>(f.defs.size())));
    for (const VariableDef& d : f.defs) {
        w.u8(d.scope)
            .u8(d.varClass)
            .u16(d.owner)
            .u16(d.number)
            .u8(d.kind)
            .u8(static_cast<std::uint8_t>(d.dims.size()));
        for (std::uint32_t dim : d.dims) w.u32(dim);
        // The initial value depends on kind: 1 is an eight-byte integer, 2 an eight-byte double, 3
        // a two-byte length and the text. Any other kind writes no initial value.
        if (d.kind == 1) w.i64(d.intInit);
        if (d.kind == 2) w.f64(d.doubleInit);
        if (d.kind == 3) w.u16(static_cast<std::uint16_t>(d.textInit.size())).bytes(d.textInit);
    }
    return w.take();
}

Bytes encodeLabels(const LabelFile& f) {
    ByteWriter w;
    w.u32(f.header.tag)
        .u32(f.header.version)
        .u32(f.count.value_or(static_cast<std::uint32_t>(f.labels.size())));
    // All 256 bucket words come before the records, which is the layout setLabel's walk relies on.
    for (std::uint32_t b : f.buckets) w.u32(b);
    for (const LabelRecord& l : f.labels) {
        // The name length is stored in a single byte.
        w.u8(static_cast<std::uint8_t>(l.name.size())).text(l.name);
        w.u32(l.hash).u32(l.instruction).u16(l.script).u8(l.ifDepth).u8(l.loopDepth);
    }
    return w.take();
}

Bytes encodeScript(const ScriptFile& f, const std::array<std::uint8_t, 4>& key) {
    ByteWriter instructions, args, lines;
    // Counts the records actually written; the default argument size is 12 bytes per record.
    std::uint32_t argTotal = 0;
    for (const Instruction& in : f.instructions) {
        // argCount is written as stored, not taken from args.size(), so a count that differs from
        // the records survives.
        instructions.u8(in.command).u8(in.argCount).u16(in.signature);
        for (const ArgRecord& a : in.args) {
            args.u8(a.id).u8(a.reserved).u8(a.selector).u8(a.extra).u32(a.length).u32(a.offset);
            ++argTotal;
        }
    }
    for (std::uint32_t line : f.lines) lines.u32(line);
    // Expression data is already bytes; it is copied as it is and then scrambled like the other
    // sections.
    Bytes sections[4] = {instructions.take(), args.take(), f.expressionData, lines.take()};
    // Sections are scrambled before the header is built, and scrambling keeps each length, so the
    // size defaults below match the bytes that follow.
    for (Bytes& s : sections) scrambleSection(s.data(), s.size(), key);

    const ScriptHeaderOverrides& o = f.overrides;
    ByteWriter w;
    w.u32(f.header.tag).u32(f.header.version);
    // Each header word falls back to the value computed from the content, unless an override was
    // decoded or set.
    w.u32(o.instructionCount.value_or(static_cast<std::uint32_t>(f.instructions.size())));
    w.u32(o.instructionSize.value_or(static_cast<std::uint32_t>(sections[0].size())));
    w.u32(o.argumentSize.value_or(12 * argTotal));
    w.u32(o.expressionSize.value_or(static_cast<std::uint32_t>(sections[2].size())));
    w.u32(o.lineSize.value_or(static_cast<std::uint32_t>(sections[3].size())));
    w.u32(f.reserved28);
    for (const Bytes& s : sections) w.bytes(s);
    return w.take();
}

FileMap encodeGameSet(const GameSet& set, const std::array<std::uint8_t, 4>& key) {
    FileMap files;
    files[kConfigFile] = encodeConfig(set.config);
    files[kErrorTextsFile] = encodeErrorTexts(set.errors);
    files[kCatalogueFile] =
        encodeCatalogue(set.catalogue.catalogue, set.catalogue.header.tag, set.catalogue.header.version);
    files[kSlotCountFile] = encodeSlotCount(set.slots);
    files[kScriptListFile] = encodeScriptList(set.scriptList);
    files[kVariablesFile] = encodeVariables(set.variables);
    files[kLabelsFile] = encodeLabels(set.labels);
    for (const auto& [number, script] : set.scripts)
        files[scriptFileName(number)] = encodeScript(script, key);
    return files;
}

// ---- decoding ----

namespace {

// The problems of one reading, added to the listing's; the file as far as it was read.
template <class File>
File takeReading(FileReading<File> reading, std::vector<std::string>& problems) {
    // Problems are appended, so a single list gathers those of every file decoded into it.
    problems.insert(problems.end(), reading.problems.begin(), reading.problems.end());
    return std::move(reading.file);
}

}  // namespace

ConfigFile decodeConfig(ByteSpan file, std::vector<std::string>& problems) {
    return takeReading(readConfigFile(file), problems);
}

ErrorTextFile decodeErrorTexts(ByteSpan file, std::vector<std::string>& problems) {
    return takeReading(readErrorTextFile(file), problems);
}

SlotCountFile decodeSlotCount(ByteSpan file, std::vector<std::string>& problems) {
    return takeReading(readSlotCountFile(file), problems);
}

ScriptListFile decodeScriptList(ByteSpan file, std::vector<std::string>& problems) {
    return takeReading<ScriptListFile>(readScriptListFile(file), problems);
}

VariableFile decodeVariables(ByteSpan file, std::vector<std::string>& problems) {
    return takeReading(readVariableFile(file), problems);
}

LabelFile decodeLabels(ByteSpan file, std::vector<std::string>& problems) {
    return takeReading(readLabelFile(file), problems);
}

ScriptFile decodeScript(ByteSpan file, const std::array<std::uint8_t, 4>& key,
                        std::vector<std::string>& problems) {
    ScriptFile f;
    const ScriptFileLayout layout = readScriptFileLayout(file);
    // When the header is too short, an empty script with a default header is returned and nothing
    // more is read.
    if (!layout.headerComplete) {
        problems.push_back("script header cut short");
        return f;
    }
    f.header = layout.header;
    f.reserved28 = layout.reserved28;
    const std::uint32_t count = layout.instructionCount;
    const std::array<std::uint32_t, 4>& sizes = layout.sizes;
    static constexpr const char* kSectionNames[4] = {"instruction", "argument", "expression", "line"};
    Bytes sections[4];
    for (std::size_t s = 0; s < 4; ++s) {
        // The layout reader gives each section's offset and the bytes actually present in the
        // file, which may be fewer than the header claims.
        const std::uint8_t* start = file.data() + layout.offsets[s];
        sections[s].assign(start, start + layout.present[s]);
        // Each section is descrambled with the same key that encodeScript uses.
        scrambleSection(sections[s].data(), sections[s].size(), key);
        // A section cut short by the end of the file is reported with both sizes, and the bytes it
        // does hold are still read.
        if (layout.present[s] != sizes[s])
            problems.push_back(std::string(kSectionNames[s]) + " section: header says " +
                               std::to_string(sizes[s]) + " bytes, the file holds " +
                               std::to_string(layout.present[s]));
    }
    if (layout.bytesAfter)
        problems.push_back(std::to_string(layout.bytesAfter) + " bytes after the line section");

    ByteReader ins(sections[0]), args(sections[1]), lines(sections[3]);
    // This mismatch is only reported; the walk below goes by the section's actual bytes, not by
    // the count.
    if (sizes[0] != 4ull * count)
        problems.push_back("instruction count " + std::to_string(count) +
                           " does not match the section size " + std::to_string(sizes[0]));
    // Each full 4 bytes is one instruction; a trailing partial entry is reported as stray bytes
    // below.
    while (ins.remaining() >= 4) {
        Instruction in;
        ins.u8(in.command);
        ins.u8(in.argCount);
        ins.u16(in.signature);
        // Records come in order from the shared argument reader, so an instruction's records
        // follow those of all earlier instructions. When the section runs out, the instruction
        // keeps its argCount but holds fewer records.
        for (int a = 0; a < in.argCount && args.remaining() >= 12; ++a) {
            ArgRecord rec;
            args.u8(rec.id);
            args.u8(rec.reserved);
            args.u8(rec.selector);
            args.u8(rec.extra);
            args.u32(rec.length);
            args.u32(rec.offset);
            in.args.push_back(rec);
        }
        if (in.args.size() != in.argCount)
            problems.push_back("instruction " + std::to_string(f.instructions.size()) + " has " +
                               std::to_string(in.argCount) +
                               " arguments but the argument section ends after " +
                               std::to_string(in.args.size()));
        f.instructions.push_back(std::move(in));
    }
    if (ins.remaining())
        problems.push_back("instruction section has " + std::to_string(ins.remaining()) + " stray bytes");
    // Whole records left over are counted apart from loose bytes: 40 bytes left make 3 records,
    // plus 4 stray bytes reported separately.
    if (args.remaining() >= 12) {
        std::size_t stray = args.remaining() / 12;
        problems.push_back(std::to_string(stray) + " argument records belong to no instruction");
        // With no instruction to attach them to, the leftover records are reported and then
        // dropped.
        if (!f.instructions.empty()) {
            // Kept with the last instruction so the file can be written back unchanged.
            while (args.remaining() >= 12) {
                ArgRecord rec;
                args.u8(rec.id);
                args.u8(rec.reserved);
                args.u8(rec.selector);
                args.u8(rec.extra);
                args.u32(rec.length);
                args.u32(rec.offset);
                f.instructions.back().args.push_back(rec);
            }
        }
    }
    if (args.remaining())
        problems.push_back("argument section has " + std::to_string(args.remaining()) + " stray bytes");
    f.expressionData = std::move(sections[2]);
    std::uint32_t line = 0;
    while (lines.u32(line)) f.lines.push_back(line);
    if (lines.remaining())
        problems.push_back("line section has " + std::to_string(lines.remaining()) + " stray bytes");
    if (f.lines.size() != f.instructions.size())
        problems.push_back(std::to_string(f.lines.size()) + " line numbers for " +
                           std::to_string(f.instructions.size()) + " instructions");

    // Header fields that the encoder would not derive from what was read become overrides, so the file is
    // written back as it was.
    std::uint32_t argTotal = 0;
    for (const Instruction& in : f.instructions) argTotal += static_cast<std::uint32_t>(in.args.size());
    // A header claiming 10 instructions and 40 bytes over a section holding only 36 yields 9
    // instructions, with overrides of 10 for the count and 40 for the size.
    if (count != f.instructions.size()) f.overrides.instructionCount = count;
    if (sizes[0] != 4 * f.instructions.size()) f.overrides.instructionSize = sizes[0];
    // The records kept with the last instruction count here too, so they are covered by the
    // default size.
    if (sizes[1] != 12 * argTotal) f.overrides.argumentSize = sizes[1];
    if (sizes[2] != f.expressionData.size()) f.overrides.expressionSize = sizes[2];
    if (sizes[3] != 4 * f.lines.size()) f.overrides.lineSize = sizes[3];
    return f;
}

}  // namespace qalen::qvasm
