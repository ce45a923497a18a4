/*
 * Finds where the executable's own ELF image ends and reads the 12-byte block that may follow it
 * to locate an appended pack. elfImageSize takes the furthest file offset reached by the ELF
 * header, both header tables, every segment and every section that occupies file bytes, checking
 * each range against the file size. readAppendedBlock then looks for the block at exactly that
 * offset. All reads go through an ImageReader, so the same code serves an open file and bytes in
 * memory.
 */
#include "data/executable_image.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace qalen::data {
namespace {

constexpr std::uint32_t kSectionNoBits = 8;       // SHT_NOBITS: takes no bytes in the file
constexpr std::uint16_t kExtendedCount = 0xFFFF;  // PN_XNUM: the real count is in section 0

struct ElfLayout {
    bool is64 = false;
    std::uint64_t headerSize = 0;
    std::uint64_t programOffset = 0, programEntrySize = 0, programCount = 0;
    std::uint64_t sectionOffset = 0, sectionEntrySize = 0, sectionCount = 0;
};

// Reads one little-endian field of `size` bytes from `bytes` at `at`.
std::uint64_t field(ByteSpan bytes, std::size_t at, std::size_t size) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i) v |= std::uint64_t{bytes[at + i]} << (8 * i);
    return v;
}

// Tests by division so that count * entrySize never overflows: offset 100, count 3 and entry size
// 40 in a 200-byte file leave room for (200 - 100) / 40 = 2 entries, so it fails.
bool fitsIn(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize, std::uint64_t fileSize) {
    return offset <= fileSize && (entrySize == 0 || count <= (fileSize - offset) / entrySize);
}

}  // namespace

std::optional<std::uint64_t> elfImageSize(const ImageReader& read, std::uint64_t fileSize) {
    std::array<std::uint8_t, 64> header{};
    // A 32-bit header needs 52 bytes; for a file of 52 to 63 bytes only those bytes are read, and
    // the rest of the buffer stays zero.
    if (fileSize < 52 || !read(0, header.data(), std::min<std::uint64_t>(64, fileSize))) return std::nullopt;
    static constexpr std::uint8_t kMagic[] = {0x7F, 'E', 'L', 'F'};
    if (std::memcmp(header.data(), kMagic, 4) != 0 || header[5] != 1 /* little-endian */) return std::nullopt;
    ElfLayout elf;
    // Byte 4 is the ELF class, 1 for 32-bit and 2 for 64-bit; anything else is refused.
    elf.is64 = header[4] == 2;
    if (!elf.is64 && header[4] != 1) return std::nullopt;
    if (elf.is64 && fileSize < 64) return std::nullopt;
    ByteSpan h(header);
    if (elf.is64) {
        elf.programOffset = field(h, 32, 8);
        elf.sectionOffset = field(h, 40, 8);
        elf.headerSize = field(h, 52, 2);
        elf.programEntrySize = field(h, 54, 2);
        elf.programCount = field(h, 56, 2);
        elf.sectionEntrySize = field(h, 58, 2);
        elf.sectionCount = field(h, 60, 2);
    } else {
        elf.programOffset = field(h, 28, 4);
        elf.sectionOffset = field(h, 32, 4);
        elf.headerSize = field(h, 40, 2);
        elf.programEntrySize = field(h, 42, 2);
        elf.programCount = field(h, 44, 2);
        elf.sectionEntrySize = field(h, 46, 2);
        elf.sectionCount = field(h, 48, 2);
    }
    const std::size_t sectionMin = elf.is64 ? 64 : 40;
    const std::size_t programMin = elf.is64 ? 56 : 32;
    // Entry sizes below the standard record size are refused, since the fixed-offset field reads
    // below need that many bytes per entry.
    if (elf.sectionOffset != 0 && elf.sectionEntrySize < sectionMin) return std::nullopt;
    if (elf.programCount != 0 && elf.programEntrySize < programMin) return std::nullopt;

    std::vector<std::uint8_t> entry(std::max<std::size_t>(sectionMin, programMin));
    // Counts too large for the header live in the first section header.
    if (elf.sectionOffset != 0 && (elf.sectionCount == 0 || elf.programCount == kExtendedCount)) {
        if (!fitsIn(elf.sectionOffset, 1, elf.sectionEntrySize, fileSize) ||
            !read(elf.sectionOffset, entry.data(), sectionMin))
            return std::nullopt;
        if (elf.sectionCount == 0) elf.sectionCount = elf.is64 ? field(entry, 32, 8) : field(entry, 20, 4);
        if (elf.programCount == kExtendedCount)
            elf.programCount = elf.is64 ? field(entry, 44, 4) : field(entry, 28, 4);
    }
    // Without a section table any section count is dropped, so it cannot extend the image.
    if (elf.sectionOffset == 0) elf.sectionCount = 0;
    if (!fitsIn(elf.programOffset, elf.programCount, elf.programEntrySize, fileSize) ||
        !fitsIn(elf.sectionOffset, elf.sectionCount, elf.sectionEntrySize, fileSize))
        return std::nullopt;

    // These products cannot overflow, because fitsIn has already bounded each count times entry
    // size by the bytes left after its offset.
    std::uint64_t end = elf.headerSize;
    end = std::max(end, elf.programOffset + elf.programCount * elf.programEntrySize);
    end = std::max(end, elf.sectionOffset + elf.sectionCount * elf.sectionEntrySize);
    for (std::uint64_t i = 0; i < elf.programCount; ++i) {
        if (!read(elf.programOffset + i * elf.programEntrySize, entry.data(), programMin))
            return std::nullopt;
        std::uint64_t offset = elf.is64 ? field(entry, 8, 8) : field(entry, 4, 4);
        std::uint64_t fileBytes = elf.is64 ? field(entry, 32, 8) : field(entry, 16, 4);
        // Each segment's file extent must lie inside the file; the subtraction form avoids
        // overflow in offset + size.
        if (offset > fileSize || fileBytes > fileSize - offset) return std::nullopt;
        end = std::max(end, offset + fileBytes);
    }
    for (std::uint64_t i = 0; i < elf.sectionCount; ++i) {
        if (!read(elf.sectionOffset + i * elf.sectionEntrySize, entry.data(), sectionMin))
            return std::nullopt;
        std::uint64_t type = field(entry, 4, 4);
        // Null sections and sections that take no file bytes are skipped, so their offsets and
        // sizes never extend the image.
        if (type == kSectionNoBits || type == 0) continue;
        std::uint64_t offset = elf.is64 ? field(entry, 24, 8) : field(entry, 16, 4);
        std::uint64_t size = elf.is64 ? field(entry, 32, 8) : field(entry, 20, 4);
        if (offset > fileSize || size > fileSize - offset) return std::nullopt;
        end = std::max(end, offset + size);
    }
    return end;
}

std::optional<std::uint64_t> elfImageSize(ByteSpan file) {
    return elfImageSize(
        [file](std::uint64_t offset, void* out, std::size_t count) {
            if (offset > file.size() || count > file.size() - offset) return false;
            std::memcpy(out, file.data() + offset, count);
            return true;
        },
        file.size());
}

std::optional<AppendedBlock> readAppendedBlock(const ImageReader& read, std::uint64_t fileSize,
                                               std::uint64_t imageSize) {
    // The whole 12-byte block must fit after the image.
    if (imageSize > fileSize || fileSize - imageSize < kAppendedBlockSize) return std::nullopt;
    std::uint8_t bytes[kAppendedBlockSize];
    if (!read(imageSize, bytes, sizeof bytes) || std::memcmp(bytes, "QVER", 4) != 0) return std::nullopt;
    ByteReader r(bytes, sizeof bytes);
    r.skip(4);
    std::uint32_t offset = *r.u32();
    std::uint32_t flag = *r.u32();
    // The stored offset counts from the block's start and may reach no further than the end of the
    // file: with image size 4096 and offset 12 the pack starts at 4108, right behind the block.
    if (offset > fileSize - imageSize) return std::nullopt;
    return AppendedBlock{imageSize + offset, flag != 0};
}

std::optional<AppendedBlock> findAppendedPack(platform::FileSystem& fs, const HostPath& executable) {
    std::unique_ptr<platform::ReadableFile> file;
    if (fs.openRead(executable, file) != platform::FsError::None || !file) return std::nullopt;
    // The reader holds the open file by reference, so it is used only inside this function.
    ImageReader read = [&](std::uint64_t offset, void* out, std::size_t count) {
        return file->readAt(offset, out, count) == platform::FsError::None;
    };
    std::uint64_t fileSize = file->size();
    auto imageSize = elfImageSize(read, fileSize);
    if (!imageSize) return std::nullopt;
    return readAppendedBlock(read, fileSize, *imageSize);
}

}  // namespace qalen::data
