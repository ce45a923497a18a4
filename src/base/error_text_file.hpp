// The game's error texts, qvbin\qve.qbn: header, record count, a reserved word, then records of a code and a
// NUL-terminated CP932 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/file_header.hpp"

namespace qalen {

struct ErrorTextFile {
    FileHeader header;
    std::uint32_t reserved12 = 0;
    std::vector<std::pair<std::uint32_t, std::string>> texts;  // code, CP932 text
    std::optional<std::uint32_t> count;  // the count field, when it differs from the records present
    friend bool operator==(const ErrorTextFile&, const ErrorTextFile&) = default;
};

// Reads at most `maxRecords` records (the engine keeps room for a fixed number and never looks further).
FileReading<ErrorTextFile> readErrorTextFile(
    ByteSpan file, std::size_t maxRecords = std::numeric_limits<std::size_t>::max());

}  // namespace qalen
