// A small 64-bit little-endian ELF file made field by field, for the executable-image tests.
#pragma once

#include <cstdint>

#include "base/byte_reader.hpp"

namespace qalen::test {

struct ElfSection {
    std::uint32_t type;  // 1 PROGBITS, 8 NOBITS, 0 NULL
    std::uint64_t offset;
    std::uint64_t size;
};

// Header (64 bytes), one program header covering [0, segmentEnd), filler up to the section table at
// `sectionTable`, then the section headers. The file is exactly as long as what it describes.
inline Bytes makeElf(std::uint64_t segmentEnd, const std::vector<ElfSection>& sections,
                     std::uint64_t sectionTable, std::uint16_t sectionCountField = 0xFFFF) {
    ByteWriter w;
    w.u8(0x7F).text("ELF").u8(2).u8(1).u8(1).zeros(9);
    w.u16(2).u16(62).u32(1).u64(0x400000);  // type, machine, version, entry
    w.u64(64).u64(sectionTable).u32(0);     // program table, section table, flags
    w.u16(64).u16(56).u16(1).u16(64);
    w.u16(sectionCountField == 0xFFFF ? static_cast<std::uint16_t>(sections.size()) : sectionCountField)
        .u16(0);
    // program header: LOAD, flags, offset 0, addresses, file size, memory size, alignment
    w.u32(1).u32(5).u64(0).u64(0x400000).u64(0x400000).u64(segmentEnd).u64(segmentEnd).u64(0x1000);
    if (w.size() < sectionTable) w.zeros(sectionTable - w.size());
    for (const ElfSection& s : sections)
        w.u32(0).u32(s.type).u64(0).u64(0).u64(s.offset).u64(s.size).u32(0).u32(0).u64(1).u64(0);
    return w.take();
}

}  // namespace qalen::test
