// Writing .qpf packs: the layout the engine reads, with name scrambling and recovery records. Every field can
// be forced to a chosen value, so tests can make packs that lie.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_reader.hpp"
#include "data/pack_format.hpp"
#include "data/support_libraries.hpp"

namespace qalen::tools::qpfpack {

enum class Method { Auto, Stored, Zlib };  // Auto: zlib when it saves bytes

struct PackFileInput {
    std::string name;  // engine text as it is hashed and looked up: ASCII lower case, '\' separators
    Bytes data;
    Method method = Method::Auto;
    bool recovery = true;

    // Forged fields; unset ones get their true values.
    std::optional<std::uint32_t> nameHash;
    std::optional<std::uint8_t> lengthCode;
    std::optional<std::uint8_t> fileType;
    std::optional<std::uint8_t> methodByte;
    std::optional<std::uint32_t> unpackedSize;
    std::optional<std::uint32_t> storedSize;
    std::optional<std::uint64_t> dataOffset;
    std::optional<std::uint32_t> checksum;
    std::optional<Bytes>
        storedBytes;  // written instead of the (compressed) data; checksum and record follow it
    std::optional<Bytes> recoveryRecord;  // written instead of the computed record
};

struct PackOptions {
    std::array<std::uint8_t, 4> magic = data::kPackMagic;
    std::uint32_t version = data::kPackWriterVersion;
    std::optional<std::uint32_t> entryCount;
    std::optional<std::uint32_t> tableSize;
    int level = 9;
};

// Where each entry's parts landed in the pack, so tests can damage them.
struct EntryLayout {
    std::uint64_t tableEntryOffset = 0;  // of the entry's name hash
    std::uint64_t infoOffset = 0;        // of the method byte
    std::uint64_t dataOffset = 0;
    std::uint64_t storedSize = 0;
    std::uint64_t recordOffset = 0;
    std::uint8_t method = 0;
};

struct BuiltPack {
    Bytes bytes;
    std::vector<EntryLayout> entries;
    std::string error;  // empty on success
};

// `progress`, when given, hears the number of input bytes prepared so far after each file.
BuiltPack buildPack(const std::vector<PackFileInput>& files, const data::PackNameCodec& codec,
                    const data::SupportLibraries& libraries, const PackOptions& options = {},
                    const std::function<void(std::uint64_t bytesDone)>& progress = {});

}  // namespace qalen::tools::qpfpack
