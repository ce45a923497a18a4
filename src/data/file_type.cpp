/*
 * Maps a name's extension to its FileType by suffix tests that ignore ASCII case.
 */
#include "data/file_type.hpp"

#include <utility>

namespace qalen::data {

bool endsWithExtension(std::string_view name, std::string_view extension) {
    if (name.size() < extension.size()) return false;
    std::string_view tail = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        // Only the name side is lower-cased, so the extension must be given in lower case.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        if (c != extension[i]) return false;
    }
    return true;
}

FileType fileTypeFromExtension(std::string_view name) {
    static constexpr std::pair<std::string_view, FileType> kOrder[] = {
        {".bmp", FileType::Bmp}, {".png", FileType::Png}, {".jpg", FileType::Jpeg}, {".gif", FileType::Gif},
        {".psd", FileType::Psd}, {".qcg", FileType::Qcg}, {".psb", FileType::Psb},  {".webp", FileType::Webp},
        {".wav", FileType::Wav}, {".ogg", FileType::Ogg},
    };
    // The first matching entry wins; a name like "x.jpeg" matches none of these and is Unknown.
    for (const auto& [extension, type] : kOrder)
        if (endsWithExtension(name, extension)) return type;
    return FileType::Unknown;
}

}  // namespace qalen::data
