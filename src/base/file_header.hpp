// The eight bytes every compiled file of a script set starts with, and how far a tolerant reader got.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_reader.hpp"

namespace qalen {

struct FileHeader {
    std::uint32_t tag = 0;  // four letters, as little-endian text ("QVE " ...)
    std::uint32_t version = 0;
    friend bool operator==(const FileHeader&, const FileHeader&) = default;
};

// What a compiled-file reader read. The reader goes as far as the bytes allow and lists each problem in
// words, so the engine (strict: it refuses what is not complete, with its own numbered errors) and qvasm's
// listing (diagnostic: it shows what was read and the problems) read the same bytes the same way. Counts are
// bounded by what the remaining bytes could hold before anything is reserved.
template <class File>
struct FileReading {
    File file;
    bool headerComplete = false;  // the fixed fields before the records were all present
    bool complete = false;        // every record the file announces was read (bytes after them may remain)
    std::vector<std::string> problems;
};

inline bool readFileHeader(ByteReader& reader, FileHeader& header) {
    return reader.u32(header.tag) && reader.u32(header.version);
}

}  // namespace qalen
