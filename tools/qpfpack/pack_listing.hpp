// Reading a pack's header and entry table for the tool's list, extract and verify commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/pack_archive.hpp"
#include "data/pack_format.hpp"
#include "platform/file_system.hpp"

namespace qalen::tools::qpfpack {

struct ListedEntry {
    std::string name;  // decoded (engine text)
    std::uint32_t nameHash = 0;
    std::uint8_t fileType = 0;
    std::uint64_t infoPosition = 0;  // of the method byte
    data::PackEntryInfo info;
};

struct PackListing {
    data::PackHeader header;
    std::uint64_t packSize = 0;
    std::vector<ListedEntry> entries;
    std::string error;  // empty when the header and table could be read
};

PackListing readPackListing(platform::FileSystem& fs, const data::PackArchive& archive,
                            const data::PackNameCodec& codec);

}  // namespace qalen::tools::qpfpack
