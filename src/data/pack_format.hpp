// The .qpf pack archive layout, shared by the engine's pack reader and the qpfpack tool.
//
// A pack is a 32-byte header ("QPF\0", version, entry count, table size, 16 reserved bytes), the entry table
// from offset 32, and the entries' stored bytes, each followed by its recovery record. All integers are
// little-endian. An entry of the table is: u32 name hash, u8 length code, the scrambled name, u8 file type,
// u8 method, u32 unpacked size, u32 stored size, u64 data offset, u32 checksum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.hpp"
#include "data/build_constants.hpp"

namespace qalen::data {

inline constexpr std::array<std::uint8_t, 4> kPackMagic = {'Q', 'P', 'F', 0};
inline constexpr std::uint32_t kPackMinimumVersion = 234;
inline constexpr std::uint32_t kPackWriterVersion = 234;
inline constexpr std::size_t kPackHeaderSize = 32;
// Bytes of a table entry besides its name: hash, length code, type, method, sizes, offset, checksum.
inline constexpr std::size_t kPackEntryFixedSize = 27;
// Bytes from an entry's method byte to its end: method, unpacked size, stored size, data offset, checksum.
inline constexpr std::size_t kPackEntryInfoSize = 21;

inline constexpr std::uint8_t kMethodStored = 0;
inline constexpr std::uint8_t kMethodZlib = 1;

struct PackHeader {
    std::uint32_t version = 0;
    std::uint32_t entryCount = 0;
    std::uint32_t tableSize = 0;
};

// True when the bytes begin with the pack magic.
bool hasPackMagic(ByteSpan start);
// Reads the header fields from the first bytes of a file (at least 12 are needed for the engine's checks; the
// table size needs 16). Returns nothing when the magic does not match or the bytes are too few.
std::optional<PackHeader> parsePackHeader(ByteSpan start);

// Name scrambling with the build's keys: a length code stands for the length T[255 - code] and each name byte
// is stored as NOT(plain XOR K).
class PackNameCodec {
  public:
    explicit PackNameCodec(const DataKeys& keys);
    std::size_t lengthFromCode(std::uint8_t code) const { return table_[255 - code]; }
    std::uint8_t codeForLength(std::uint8_t length) const { return codes_[length]; }
    std::string decode(std::string_view stored) const;
    // Decodes onto the end of `out`.
    void decodeAppend(std::string_view stored, std::string& out) const;
    std::string encode(std::string_view plain) const;

  private:
    std::array<std::uint8_t, 256> table_{};
    std::array<std::uint8_t, 256> codes_{};
    std::uint8_t key_ = 0;
};

// One entry as the pack set indexes it: where its length code lies and its name (still scrambled; a view into
// the table bytes it was read from).
struct PackTableEntry {
    std::uint32_t nameHash = 0;
    std::uint32_t lengthCodePosition = 0;  // inside the pack
    std::string_view storedName;
    std::uint8_t fileType = 0;
};

// Walks `entryCount` entries of a table read from offset kPackHeaderSize. Fails (nothing returned) when an
// entry does not fit in the table; bytes left over after the last entry are ignored.
std::optional<std::vector<PackTableEntry>> parsePackTable(ByteSpan table, std::uint32_t entryCount,
                                                          const PackNameCodec& codec);

// The fields behind an entry's type byte.
struct PackEntryInfo {
    std::uint8_t method = 0;
    std::uint32_t unpackedSize = 0;
    std::uint32_t storedSize = 0;
    std::uint64_t dataOffset = 0;
    std::uint32_t checksum = 0;
};
std::optional<PackEntryInfo> parsePackEntryInfo(ByteSpan bytes);
void writePackEntryInfo(ByteWriter& out, const PackEntryInfo& info);

}  // namespace qalen::data
