// What a data file is and where the lookup found it.
#pragma once

#include <cstdint>
#include <string_view>

namespace qalen::data {

// Where a lookup found the file (the numbering is fixed: it selects the reader).
enum class FileSource : std::uint8_t { None = 0, Folder = 1, Pack = 2, CompilerTable = 3, MemoryCache = 4 };

// The one-byte file type kept in pack and cache entries, or derived from a name's extension.
enum class FileType : std::uint8_t {
    Unknown = 0,
    Bmp = 1,
    Png = 2,
    Jpeg = 3,
    Gif = 4,
    Wav = 5,
    Ogg = 6,
    Psd = 7,
    Qcg = 8,
    Psb = 9,
    Webp = 10,
};

// The type a name's extension stands for (ASCII case ignored), tested as ".bmp", ".png", ".jpg", ".gif",
// ".psd",
// ".qcg", ".psb", ".webp", ".wav", ".ogg"; Unknown when none matches.
FileType fileTypeFromExtension(std::string_view name);

// True when `name` ends with `extension`, ignoring ASCII case.
bool endsWithExtension(std::string_view name, std::string_view extension);

}  // namespace qalen::data
