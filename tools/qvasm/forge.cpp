/*
 * Edits an already encoded file map in place to produce malformed game files. Whole-file edits
 * work on raw bytes. Script edits go through withSection, which finds a section from the header
 * sizes, descrambles a copy with the key, lets a callback change it and scrambles it back in. A
 * callback that returns false leaves the file untouched, which firstRecord and setOperationCode
 * use for read-only passes. Argument and expression edits first walk the instruction section's
 * argument counts, and label edits walk the variable-length records of the labels file.
 */
#include "qvasm/forge.hpp"

namespace qalen::qvasm::forge {
namespace {

// The header is eight four-byte words: tag, version, instruction count, four section sizes and a
// reserved word; the sections follow it in order.
constexpr std::size_t kScriptHeaderSize = 32;

struct ScriptLayout {
    std::size_t start[4];
    std::size_t size[4];
};

// Where the four sections of a script file are, as its header says (cut to what the file holds).
std::optional<ScriptLayout> layoutOf(const Bytes& file) {
    ByteReader r(file);
    std::uint32_t sizes[4];
    // Skips tag, version and instruction count (12 bytes), then reads the four section sizes; a
    // file shorter than 28 bytes gives nullopt.
    if (!r.skip(12) || !r.u32(sizes[0]) || !r.u32(sizes[1]) || !r.u32(sizes[2]) || !r.u32(sizes[3]))
        return std::nullopt;
    ScriptLayout l{};
    std::size_t pos = kScriptHeaderSize;
    // Each section starts where the previous one ended, clamped to the file. For a 100-byte file
    // with sizes 40, 80, 0, 0, the sections are 32+40, then 72+28, then two of size 0 at 100.
    for (int s = 0; s < 4; ++s) {
        l.start[s] = std::min(pos, file.size());
        l.size[s] = std::min<std::size_t>(sizes[s], file.size() - l.start[s]);
        pos = l.start[s] + l.size[s];
    }
    return l;
}

Bytes* scriptFile(FileMap& files, std::uint32_t script) {
    auto it = files.find(scriptFileName(script));
    return it == files.end() ? nullptr : &it->second;
}

// Runs `change` on the plain bytes of one section and scrambles the result back in place.
template <class Change>
bool withSection(FileMap& files, std::uint32_t script, Section section, const Key& key, Change change) {
    Bytes* file = scriptFile(files, script);
    if (!file) return false;
    auto layout = layoutOf(*file);
    if (!layout) return false;
    int s = static_cast<int>(section);
    // The section is copied out, and the file is touched only after change succeeds.
    Bytes plain(file->begin() + layout->start[s], file->begin() + layout->start[s] + layout->size[s]);
    scrambleSection(plain.data(), plain.size(), key);
    // A false result from change discards the copy, so the file stays as it was.
    if (!change(plain)) return false;
    scrambleSection(plain.data(), plain.size(), key);
    // The section is erased and reinserted rather than copied over, because change may resize it
    // (truncateSection). The header sizes are not updated.
    file->erase(file->begin() + layout->start[s], file->begin() + layout->start[s] + layout->size[s]);
    file->insert(file->begin() + layout->start[s], plain.begin(), plain.end());
    return true;
}

// Position of the first argument record of an instruction, found by walking the argument counts.
std::optional<std::size_t> firstRecord(FileMap& files, std::uint32_t script, std::size_t instruction,
                                       const Key& key) {
    std::optional<std::size_t> result;
    withSection(files, script, Section::Instructions, key, [&](Bytes& plain) {
        // Instructions are 4 bytes each, with the argument count in byte 1. An instruction index
        // past the section makes the callback return before result is set, so firstRecord gives
        // nullopt.
        if (plain.size() < 4 * (instruction + 1)) return false;
        std::size_t records = 0;
        // Sums the counts of all earlier instructions. Counts 2, 0 and 3 before instruction 3 put
        // its first record at index 5, which is byte 60 of the argument section.
        for (std::size_t i = 0; i < instruction; ++i) records += plain[4 * i + 1];
        result = records;
        // Returning false keeps withSection from writing anything back.
        return false;  // read only
    });
    return result;
}

}  // namespace

bool truncateFile(FileMap& files, const std::string& name, std::size_t size) {
    auto it = files.find(name);
    // A file can only be cut to a size no larger than it is now; growing it is refused.
    if (it == files.end() || size > it->second.size()) return false;
    it->second.resize(size);
    return true;
}

bool removeFile(FileMap& files, const std::string& name) {
    return files.erase(name) > 0;
}

bool patchBytes(FileMap& files, const std::string& name, std::size_t offset, ByteSpan bytes) {
    auto it = files.find(name);
    // The offset is checked first, then the length against the space left, so the subtraction
    // cannot wrap and the whole patch must fit inside the file.
    if (it == files.end() || offset > it->second.size() || bytes.size() > it->second.size() - offset)
        return false;
    std::copy(bytes.begin(), bytes.end(), it->second.begin() + offset);
    return true;
}

bool patchU32(FileMap& files, const std::string& name, std::size_t offset, std::uint32_t value) {
    ByteWriter w;
    // ByteWriter does the serialization, so the byte order is the same one the encoders use.
    w.u32(value);
    return patchBytes(files, name, offset, w.buffer());
}

bool setVersion(FileMap& files, const std::string& name, std::uint32_t version) {
    return patchU32(files, name, 4, version);
}

bool patchSection(FileMap& files, std::uint32_t script, Section section, std::size_t offset, ByteSpan bytes,
                  const Key& key) {
    return withSection(files, script, section, key, [&](Bytes& plain) {
        if (offset > plain.size() || bytes.size() > plain.size() - offset) return false;
        std::copy(bytes.begin(), bytes.end(), plain.begin() + offset);
        return true;
    });
}

bool setCommand(FileMap& files, std::uint32_t script, std::size_t instruction, std::uint8_t command,
                const Key& key) {
    const std::uint8_t b[] = {command};
    // Instruction entries are 4 bytes: command, argument count, then a two-byte signature.
    return patchSection(files, script, Section::Instructions, 4 * instruction, b, key);
}

bool setArgumentCount(FileMap& files, std::uint32_t script, std::size_t instruction, std::uint8_t count,
                      const Key& key) {
    const std::uint8_t b[] = {count};
    return patchSection(files, script, Section::Instructions, 4 * instruction + 1, b, key);
}

bool setSignature(FileMap& files, std::uint32_t script, std::size_t instruction, std::uint16_t signature,
                  const Key& key) {
    // The signature is written low byte first.
    const std::uint8_t b[] = {static_cast<std::uint8_t>(signature),
                              static_cast<std::uint8_t>(signature >> 8)};
    return patchSection(files, script, Section::Instructions, 4 * instruction + 2, b, key);
}

bool setArgumentRecord(FileMap& files, std::uint32_t script, std::size_t instruction, std::size_t position,
                       const RecordFields& f, const Key& key) {
    // Finding the first record is its own descramble pass over the instruction section, made
    // before the argument section is opened.
    auto first = firstRecord(files, script, instruction, key);
    if (!first) return false;
    // Records are 12 bytes: id, reserved, selector, extra, then length and offset as four-byte
    // words written low byte first.
    std::size_t at = 12 * (*first + position);
    return withSection(files, script, Section::Arguments, key, [&](Bytes& plain) {
        if (plain.size() < at + 12) return false;
        if (f.id) plain[at] = *f.id;
        if (f.reserved) plain[at + 1] = *f.reserved;
        if (f.selector) plain[at + 2] = *f.selector;
        if (f.extra) plain[at + 3] = *f.extra;
        for (int i = 0; i < 4; ++i) {
            // Only the fields set in f are written; every other byte of the record keeps its
            // value.
            if (f.length) plain[at + 4 + i] = static_cast<std::uint8_t>(*f.length >> (8 * i));
            if (f.offset) plain[at + 8 + i] = static_cast<std::uint8_t>(*f.offset >> (8 * i));
        }
        return true;
    });
}

bool setResolvedJump(FileMap& files, std::uint32_t script, std::size_t instruction, std::uint32_t label,
                     const Key& key) {
    RecordFields f;
    // Label 5, for example, gives length 0x10000005 on the instruction's first record, and its
    // other fields stay.
    f.length = 0x10000000u + label;
    return setArgumentRecord(files, script, instruction, 0, f, key);
}

bool setOperationCode(FileMap& files, std::uint32_t script, std::size_t instruction, std::size_t position,
                      std::size_t record, std::uint8_t code, const Key& key) {
    auto first = firstRecord(files, script, instruction, key);
    if (!first) return false;
    std::optional<std::uint32_t> exprOffset, exprLength;
    // This is a read-only pass: it takes the expression length and offset from the argument record
    // and returns false, so nothing is written.
    withSection(files, script, Section::Arguments, key, [&](Bytes& plain) {
        std::size_t at = 12 * (*first + position);
        if (plain.size() < at + 12) return false;
        ByteReader r(ByteSpan(plain).subspan(at + 4, 8));
        exprLength = *r.u32();
        exprOffset = *r.u32();
        return false;
    });
    if (!exprOffset) return false;
    return withSection(files, script, Section::Expressions, key, [&](Bytes& plain) {
        if (*exprOffset > plain.size() || *exprLength > plain.size() - *exprOffset) return false;
        std::size_t pos = *exprOffset, end = pos + *exprLength;
        // Each expression record is a code byte and a two-byte payload length (low byte first),
        // followed by the payload. With payload lengths 8 and 0, records 0 and 1 start at offsets
        // 0 and 11. An index past the last record whose 3 header bytes fit gives false.
        for (std::size_t i = 0; pos + 3 <= end; ++i) {
            if (i == record) {
                plain[pos] = code;
                return true;
            }
            pos += 3 + (plain[pos + 1] | plain[pos + 2] << 8);
        }
        return false;
    });
}

bool truncateSection(FileMap& files, std::uint32_t script, Section section, std::size_t size,
                     const Key& key) {
    return withSection(files, script, section, key, [&](Bytes& plain) {
        // The section can only be shortened. The header keeps the old sizes, so the sections after
        // it move earlier than the header places them.
        if (size > plain.size()) return false;
        plain.resize(size);
        return true;
    });
}

bool setScriptHeaderWord(FileMap& files, std::uint32_t script, int word, std::uint32_t value) {
    // The header is not scrambled, so its words 0 to 7 are patched on the raw file without a key.
    if (word < 0 || word > 7) return false;
    return patchU32(files, scriptFileName(script), 4 * static_cast<std::size_t>(word), value);
}

bool setLabel(FileMap& files, std::size_t index, const LabelFields& f) {
    auto it = files.find(kLabelsFile);
    if (it == files.end()) return false;
    Bytes& file = it->second;
    // Records are variable-length: walk to the one asked for.
    std::size_t pos = 12 + 1024;
    for (std::size_t i = 0; i < index; ++i) {
        if (pos >= file.size()) return false;
        // A record with a 5-byte name, for example, takes 1 + 5 + 12 = 18 bytes.
        pos += 1 + file[pos] + 12;
    }
    if (pos >= file.size()) return false;
    std::size_t fields = pos + 1 + file[pos];
    // All 12 field bytes of the record must lie in the file; a record cut short gives false.
    if (fields + 12 > file.size()) return false;
    auto put = [&file](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    if (f.hash) put(fields, *f.hash, 4);
    if (f.instruction) put(fields + 4, *f.instruction, 4);
    // The script number takes two bytes, followed by one byte each for the if depth and the loop
    // depth.
    if (f.script) put(fields + 8, *f.script, 2);
    if (f.ifDepth) file[fields + 10] = *f.ifDepth;
    if (f.loopDepth) file[fields + 11] = *f.loopDepth;
    return true;
}

bool setLabelBucket(FileMap& files, std::uint8_t topByte, std::uint32_t start) {
    // Bucket starts are indexed by the top byte of a label hash and begin at byte 12.
    return patchU32(files, kLabelsFile, 12 + 4 * static_cast<std::size_t>(topByte), start);
}

}  // namespace qalen::qvasm::forge
